// The game object on the real engine: the start-up sequence with its resource files, the
// screen stack, drawing with occlusion, input, Alt+Enter, the close query, the persistent
// params in the options store, the cursor, and shut-down.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/resource.h"
#include "engine/services/options.h"
#include "engine/services/params.h"
#include "game/core/cursors.h"
#include "game/core/game_fixture.h"
#include "game/records/user_profiles.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// Builds the XML of a resource file with one sound group entry per name, in the given order. The
// names go into the attribute as they are, so they must hold no quotes or markup characters; an
// empty list gives an empty content element.
std::string ResourceList(std::initializer_list<std::string_view> names)
{
    std::string xml = "<resources><content>";
    for (std::string_view name : names)
        xml += "<resource name=\"" + std::string(name) + "\" type=\"SoundGroupResource\"/>";
    return xml + "</content></resources>";
}

// Makes a collection with a single param. The tests pass it on as a raw pointer, so the caller has
// to hold the returned reference while it is in use.
Ref<IParamCollection> ParamsOf(std::string_view name, std::string_view value)
{
    Ref<IParamCollection> params = NewParams();
    params->SetValue(name, TVariant(value));
    return params;
}

// Show, Hide, Activate, Deactivate and OnChildClosed events: the flow of the stack.
std::vector<std::string> StackEvents()
{
    std::vector<std::string> events;
    // The leading dot keeps other events out: "menu.AppActivate(no)" does not contain ".Activate".
    // Entries are copied in journal order, so a comparison checks the sequence too.
    for (const std::string& entry : Journal())
        if (entry.find(".Show") != std::string::npos || entry.find(".Hide") != std::string::npos ||
            entry.find(".Activate") != std::string::npos || entry.find(".Deactivate") != std::string::npos ||
            entry.find(".OnChildClosed") != std::string::npos)
            events.push_back(entry);
    return events;
}

// --- start-up -------------------------------------------------------------------------------

class StartUpTest : public GameTest {
protected:
    // Writes just the resource files. The tests add their own descriptions and start the game
    // themselves, as their screens differ; the files must exist before the start-up reads them.
    void SetUp() override
    {
        WriteEnciphered("data/early.xml", ResourceList({"early1", "early2"}));
        WriteEnciphered("data/late.xml", ResourceList({"late1", "late2", "late3"}));
        WriteEnciphered("data/odd.xml", ResourceList({"odd1"}));
    }
    // "synch" loads during the start; a missing mode and the unknown "later" both wait for the
    // frames that follow. Of the six resources, two are there at once and four are pumped.
    static constexpr char kFiles[] =
        R"(<resourcefiles>)"
        R"(<resourcefile name="early" filename="data\early.xml" loadmode="synch"/>)"
        R"(<resourcefile name="late" filename="data\late.xml"/>)"
        R"(<resourcefile name="odd" filename="data\odd.xml" loadmode="later"/>)"
        R"(</resourcefiles>)";

    // Asking does not load: a waiting resource gives false until the loading has reached it, which
    // lets the tests tell the two stages apart.
    bool Loaded(std::string_view name) { return static_cast<bool>(Engine().GetResource(name)); }
};

TEST_F(StartUpTest, LogoThenSplashWithTheLoadingBehindItThenTheSplashToldLoadComplete)
{
    WriteDescription(R"(splashlogosgs="logo" splashgs="splash" maings="menu")",
                     kFiles + Screens({Screen("logo"), Screen("splash"), Screen("menu")}));
    // The starting values are the opposite of what is expected, or out of range like the -1, so a
    // handler that did not run fails the test.
    bool synchAtLogo = false;
    bool asynchAtLogo = true;
    int splashUpdatesWhenComplete = -1;
    bool lateLoadedWhenComplete = false;
    ASSERT_TRUE(Start());
    // The logo screen is shown inside InitGame, after the synch files.
    ASSERT_EQ(StackNames(), (Names{"logo"}));
    synchAtLogo = Loaded("early1") && Loaded("early2");
    asynchAtLogo = Loaded("late1") || Loaded("odd1");
    Scripted("logo").onUpdate = [](TScriptedScreen& logo) {
        if (logo.updates == 3) logo.owner->CloseGameScreen(&logo, nullptr);
    };
    // The splash is shown twice. The first Show has no params and is skipped; the second carries
    // LoadComplete, and the values are taken at that moment, before later updates can change the
    // count.
    Scripted("splash").onShow = [&](TScriptedScreen& splash) {
        if (!splash.shownWith) return;
        splashUpdatesWhenComplete = splash.updates;
        lateLoadedWhenComplete = Loaded("late3") && Loaded("odd1");
        EXPECT_EQ(splash.shownWith->GetValue("LoadComplete", TVariant()).ToText(), "yes");
    };
    // While the loading runs shownWith is null and the splash stays. The first update after the
    // second Show asks for the main screen.
    Scripted("splash").onUpdate = [](TScriptedScreen& splash) {
        if (splash.shownWith) splash.owner->ShowMainScreen();
    };
    // The handlers above must be in place before the frames run, or updates they count and react
    // to would be missed.
    Engine().ApplySettings();
    EXPECT_TRUE(Game().IsLoading());
    UntilLoaded();
    Frames(2);

    EXPECT_TRUE(synchAtLogo);
    EXPECT_FALSE(asynchAtLogo);
    // One frame per pumped resource: the three of "late" and the one of "odd".
    EXPECT_EQ(splashUpdatesWhenComplete, 4);
    EXPECT_TRUE(lateLoadedWhenComplete);
    // The tag is the name the description gives the resource file, not its filename.
    EXPECT_EQ(Engine().GetResource("late1")->GetTag(), "late");
    // No Activate or OnChildClosed appears, since the stack was empty beneath each screen that
    // closed.
    EXPECT_EQ(StackEvents(), (Names{"logo.Show", "logo.Hide", "splash.Show", "splash.Hide", "splash.Show",
                                           "splash.Hide", "menu.Show"}));
    EXPECT_EQ(StackNames(), (Names{"menu"}));
}

// With no splash to keep on screen, the four waiting resources load within a single frame, and the
// menu is shown in that same frame.
TEST_F(StartUpTest, WithoutLogoTheFirstUpdateLoadsAndWithoutSplashTheMenuFollows)
{
    WriteDescription(R"(maings="menu")", kFiles + Screens({Screen("menu")}));
    StartGame();
    EXPECT_TRUE(StackNames().empty());
    EXPECT_TRUE(Loaded("early1"));
    EXPECT_FALSE(Loaded("late1"));
    Frames(1);
    EXPECT_FALSE(Game().IsLoading());
    EXPECT_TRUE(Loaded("late3") && Loaded("odd1"));
    EXPECT_EQ(StackNames(), (Names{"menu"}));
}

// The splash needs 50 ms to hide and is still hiding when the loading ends. A screen on the stack
// cannot be shown again, so the second Show has to wait until it has left.
TEST_F(StartUpTest, ASplashThatTakesTimeToHideIsToldLoadCompleteOnceItHasGone)
{
    WriteDescription(R"(splashgs="splash" maings="menu")", kFiles + Screens({Screen("splash", R"(hidems="50")"), Screen("menu")}));
    StartGame();
    UntilLoaded();
    // Still hiding, it could not be shown again at once.
    EXPECT_EQ(JournalOf("splash.Show"), (Names{"splash.Show"}));
    Frames(10);
    EXPECT_EQ(JournalOf("splash.Show"), (Names{"splash.Show", "splash.Show"}));
    // This splash has no update handler that asks for the main screen, so the menu stays away.
    EXPECT_EQ(StackNames(), (Names{"splash"}));
    ASSERT_TRUE(Scripted("splash").shownWith);
    EXPECT_EQ(Scripted("splash").shownWith->GetValue("LoadComplete", TVariant()).ToText(), "yes");
}

TEST_F(StartUpTest, ASplashUnderAnotherScreenWhenTheLoadingEndsIsToldOnceThatScreenHasClosed)
{
    WriteDescription(R"(splashgs="splash" maings="menu")",
                     kFiles + Screens({Screen("splash"), Screen("dialog"), Screen("menu")}));
    ASSERT_TRUE(Start());
    // The dialog covers the splash during its first update, while resources are still waiting.
    // From then on the splash is not the top screen, so it gets no updates and cannot be closed.
    Scripted("splash").onUpdate = [](TScriptedScreen& splash) {
        if (splash.updates == 1) splash.owner->ShowGameScreen("dialog", nullptr);
    };
    Engine().ApplySettings();
    UntilLoaded();
    Frames(3);
    // It cannot close below the dialog; it waits.
    EXPECT_EQ(StackNames(), (Names{"splash", "dialog"}));
    EXPECT_EQ(JournalOf("splash.Show"), (Names{"splash.Show"}));
    // This uncovers the splash, and the next frame can hide it and show it again with the params.
    ASSERT_TRUE(Game().CloseGameScreen(&Scripted("dialog"), nullptr));
    Frames(1);
    EXPECT_EQ(JournalOf("splash.Show"), (Names{"splash.Show", "splash.Show"}));
    ASSERT_TRUE(Scripted("splash").shownWith);
    EXPECT_TRUE(Scripted("splash").shownWith->Contains("LoadComplete"));
    EXPECT_EQ(StackNames(), (Names{"splash"}));
}

TEST_F(StartUpTest, EveryScreenHasTheGameAsOwnerAndShutDownUnloadsByTagAndDetachesLastFirst)
{
    WriteDescription(R"(maings="b")", kFiles + Screens({Screen("a"), Screen("b")}));
    StartGame();
    UntilLoaded();
    // Screen "a" is not the main screen and is not shown here, yet it has its owner: being
    // attached does not depend on being shown.
    EXPECT_EQ(Scripted("a").owner, static_cast<IGameScreenOwner*>(&Game()));
    // This resource belongs to none of the description's files, so unloading by their tags must
    // leave it alone.
    Engine().LoadResources(ParseStorage(ResourceList({"untagged"})).Get(), "", false);
    Journal().clear();
    Game().Done();
    EXPECT_EQ(JournalOf("b.Detach"), (Names{"b.Detach"}));
    // The whole journal is compared, so besides the reverse order this shows that Done causes no
    // other journaled event, such as a Hide of the main screen.
    EXPECT_EQ(Journal(), (Names{"b.Detach", "a.Detach"}));
    EXPECT_FALSE(Loaded("early1") || Loaded("late1") || Loaded("odd1"));
    EXPECT_TRUE(Loaded("untagged"));
}

// --- the stack ------------------------------------------------------------------------------

class StackTest : public GameTest {
protected:
    // There are no resource files to wait for, so one frame brings up the menu. The journal is
    // then cleared to leave the start-up events out of the tests' comparisons. The dialog spans x
    // 200 to 599 and y 150 to 449, which the drawing and input tests rely on.
    void SetUp() override
    {
        WriteDescription(R"(maings="menu")", Screens({Screen("menu"), Screen("dialog", R"(left="200" top="150" width="400" height="300")"),
                                                      Screen("slow", R"(hidems="50")"), Screen("third")}));
        StartGame();
        Frames(1);
        ASSERT_EQ(StackNames(), (Names{"menu"}));
        Journal().clear();
    }
};

TEST_F(StackTest, ShowDeactivatesTheTopAndCloseHandsTheResultDown)
{
    Ref<IParamCollection> shown = ParamsOf("question", "quit");
    EXPECT_TRUE(Game().ShowGameScreen("dialog", shown.Get()));
    EXPECT_EQ(Scripted("dialog").shownWith, shown);
    EXPECT_EQ(StackNames(), (Names{"menu", "dialog"}));

    Ref<IParamCollection> result = ParamsOf("answer", "yes");
    // The dialog has no hide time, so hiding, removal and the calls to the menu all happen inside
    // this call, without a frame.
    EXPECT_TRUE(Game().CloseGameScreen(&Scripted("dialog"), result.Get()));
    EXPECT_EQ(StackNames(), (Names{"menu"}));
    // Activated before it hears of the closed screen.
    EXPECT_EQ(StackEvents(), (Names{"menu.Deactivate", "dialog.Show", "dialog.Hide", "menu.Activate",
                                           "menu.OnChildClosed(dialog)"}));
    EXPECT_EQ(Scripted("menu").childResult, result);
    EXPECT_TRUE(Scripted("menu").active);
}

// A refusal has to come before anything is touched. If the top were deactivated first and the name
// checked afterwards, the journal would not be empty.
TEST_F(StackTest, RefusedShowsAndClosesChangeNothing)
{
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    Journal().clear();
    EXPECT_FALSE(Game().ShowGameScreen("dialog", nullptr));
    EXPECT_FALSE(Game().ShowGameScreen("DIALOG", nullptr)); // names match without regard to case
    EXPECT_FALSE(Game().ShowGameScreen("nothing", nullptr));
    EXPECT_FALSE(Game().ShowGameScreen("", nullptr));
    EXPECT_FALSE(Game().CloseGameScreen(&Scripted("menu"), nullptr)); // not the top
    EXPECT_FALSE(Game().CloseGameScreen(nullptr, nullptr));
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(StackNames(), (Names{"menu", "dialog"}));
}

TEST_F(StackTest, AHidingScreenStaysOnTheStackUntilItIsInvisible)
{
    ASSERT_TRUE(Game().ShowGameScreen("slow", nullptr));
    // The call succeeds although the screen stays: it starts the hide, and a later frame removes
    // the screen. The 50 ms are not over after three frames but are after six.
    ASSERT_TRUE(Game().CloseGameScreen(&Scripted("slow"), nullptr));
    EXPECT_EQ(StackNames(), (Names{"menu", "slow"}));
    Frames(3);
    EXPECT_EQ(StackNames(), (Names{"menu", "slow"}));
    Frames(3);
    EXPECT_EQ(StackNames(), (Names{"menu"}));
    // A single entry: the close call and the later removal do not both tell the menu.
    EXPECT_EQ(JournalOf("menu.OnChildClosed"), (Names{"menu.OnChildClosed(slow)"}));
}

TEST_F(StackTest, AnInvisibleScreenBelowTheTopGoesAndItsLowerNeighbourHears)
{
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    ASSERT_TRUE(Game().ShowGameScreen("third", nullptr));
    Journal().clear();
    // Hidden directly, since CloseGameScreen refuses a screen that is not the top. The next frame
    // finds it invisible and takes it off the stack.
    Scripted("dialog").Hide();
    Frames(1);
    EXPECT_EQ(StackNames(), (Names{"menu", "third"}));
    // The menu is activated as the lower neighbour even though "third" is still above it, while
    // "third" gets no stack event at all.
    EXPECT_EQ(StackEvents(), (Names{"dialog.Hide", "menu.Activate", "menu.OnChildClosed(dialog)"}));
}

TEST_F(StackTest, HandlersThatShowAndCloseScreensAndDropThemFromTheGame)
{
    // The dialog closes itself from its own update and leaves the game's screens meanwhile;
    // the menu, told, shows the third screen, which closes at once from its Show.
    Scripted("dialog").onUpdate = [](TScriptedScreen& dialog) {
        // The owner is read before the dialog leaves the collection. The dialog itself must
        // outlive Delete, because the next call still passes it and its own update is still
        // running.
        IGameScreenOwner* owner = dialog.owner;
        owner->GetGameScreens()->Delete(TVariant("dialog"));
        owner->CloseGameScreen(&dialog, nullptr);
    };
    // The name check ends the chain: the menu is told of "third" as well, and without the check it
    // would show that screen again without end.
    Scripted("menu").onChildClosed = [](TScriptedScreen& menu, std::string_view child) {
        if (child == "dialog") menu.owner->ShowGameScreen("third", nullptr);
    };
    Scripted("third").onShow = [](TScriptedScreen& third) { third.owner->CloseGameScreen(&third, nullptr); };
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    Frames(2);
    EXPECT_EQ(StackNames(), (Names{"menu"}));
    EXPECT_FALSE(Game().GetGameScreens()->Contains("dialog"));
    EXPECT_EQ(JournalOf("menu.OnChildClosed"), (Names{"menu.OnChildClosed(dialog)", "menu.OnChildClosed(third)"}));
    EXPECT_TRUE(Scripted("menu").active);
}

// The covered menu stops updating but still gets its end-of-frame calls: three frames add 3 to
// endFrames and nothing to updates.
TEST_F(StackTest, OnlyTheTopUpdatesAndEveryShownScreenReports)
{
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    const int menuUpdates = Scripted("menu").updates;
    const int menuReports = Scripted("menu").endFrames;
    Frames(3);
    EXPECT_EQ(Scripted("menu").updates, menuUpdates);
    EXPECT_EQ(Scripted("menu").endFrames, menuReports + 3);
    EXPECT_EQ(Scripted("dialog").updates, 3);
}

TEST_F(StackTest, AScreenThatCoversTheOneBelowHidesItFromDrawing)
{
    // Marks the full 800 by 600 area for drawing, so that the menu is drawn at least once before
    // its count is taken as the base.
    Engine().InvalidateRect({0, 0, 800, 600});
    Frames(1);
    const int alone = Scripted("menu").draws;
    EXPECT_GT(alone, 0);
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr)); // smaller: the menu still shows
    Frames(1);
    EXPECT_EQ(Scripted("menu").draws, alone + 1);
    ASSERT_TRUE(Game().ShowGameScreen("third", nullptr)); // the menu's bounds exactly
    Frames(1);
    EXPECT_EQ(Scripted("menu").draws, alone + 1);
    // The dialog is covered by "third" too, so its count stays at the 1 from the frame before.
    EXPECT_EQ(Scripted("dialog").draws, 1);
    EXPECT_EQ(Scripted("third").draws, 1);
}

TEST_F(StackTest, InputReachesTheTopScreenAndFocusChangesEveryShownScreen)
{
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    Journal().clear();
    // The point lies inside the dialog's bounds.
    Window().PushClick(300, 200);
    Window().PushKeyPress(VK_ESCAPE, u'\x1b');
    Window().PushFocusLoss();
    Frames(2);
    EXPECT_EQ(JournalOf("menu."), (Names{"menu.AppActivate(no)"}));
    // 513 and 514 are the left button going down and up. The key press arrives as key down (256),
    // character (258) and key up (257), with 27 for Escape.
    EXPECT_EQ(JournalOf("dialog."), (Names{"dialog.Mouse(513)", "dialog.Mouse(514)", "dialog.Key(256,27)",
                                                  "dialog.Key(258,27)", "dialog.Key(257,27)", "dialog.AppActivate(no)"}));
}

// --- keys and closing -----------------------------------------------------------------------

class KeysTest : public GameTest {
protected:
    // The menu declines its input, so a true result from KeyEvent can only come from the game's
    // own handling of Alt+Enter.
    void SetUp() override
    {
        WriteDescription(R"(maings="menu" closequerygs="quit")",
                         R"(<params><param name="FullScreenMode" value="no"/></params>)" +
                             Screens({Screen("menu", R"(handles="no")"), Screen("quit", R"(width="300" height="200")")}));
        StartGame();
        Frames(1);
    }
};

TEST_F(KeysTest, AltEnterTogglesFullScreenAndIsHandledWhateverTheScreenSaid)
{
    EXPECT_FALSE(Game().KeyEvent(WM_CHAR, VK_RETURN, 0));
    EXPECT_EQ(Engine().GetEngineParam("FullScreenMode").ToText(), "no");
    // The toggle hangs on WM_CHAR alone. A real press sends the key-down as well, and reacting to
    // both would switch the mode and straight back again.
    EXPECT_FALSE(Game().KeyEvent(WM_KEYDOWN, VK_RETURN, kKeyDataAlt));
    EXPECT_TRUE(Game().KeyEvent(WM_CHAR, VK_RETURN, kKeyDataAlt));
    EXPECT_EQ(Engine().GetEngineParam("FullScreenMode").ToText(), "yes");
    EXPECT_EQ(StoredOption("FullScreenMode"), "yes");
    EXPECT_TRUE(Window().DisplayModes().back().fullScreen);
    // Through the window as the player presses it.
    Window().PushAltEnter();
    Frames(1);
    EXPECT_EQ(Engine().GetEngineParam("FullScreenMode").ToText(), "no");
    EXPECT_FALSE(Window().DisplayModes().back().fullScreen);
    // The three are the plain Return, the direct Alt+Enter and the one through the window: the
    // toggle does not keep the key from the screen.
    EXPECT_EQ(JournalOf("menu.Key(258,13)").size(), 3u);
}

TEST_F(KeysTest, TheCloseButtonShowsTheCloseQueryAndThenClosesTheWindow)
{
    Window().PushClose();
    Frames(1);
    EXPECT_EQ(StackNames(), (Names{"menu", "quit"}));
    EXPECT_TRUE(Window().Exists());
    // With the close query already on the stack, a second close goes through.
    Window().PushClose();
    // Stops stepping as soon as the window has gone. The limit of 10 turns a window that stays
    // into a failed test instead of a hang.
    for (int i = 0; i < 10 && Window().Exists(); ++i) Engine().IdleStep();
    EXPECT_FALSE(Window().Exists());
}

// The close is pushed from the splash's first update, so it arrives while resources are still
// waiting. It must neither close the window nor bring up the query, though the description names
// one.
TEST_F(StartUpTest, TheWindowDoesNotCloseWhileLoading)
{
    WriteDescription(R"(splashgs="splash" maings="menu" closequerygs="quit")",
                     kFiles + Screens({Screen("splash"), Screen("menu"), Screen("quit")}));
    StartGame();
    Scripted("splash").onUpdate = [this](TScriptedScreen& splash) {
        if (splash.updates == 1) Window().PushClose();
    };
    UntilLoaded();
    // The close was taken by a pumped pass and refused.
    EXPECT_EQ(Window().QueuedMessages(), 0u);
    EXPECT_TRUE(Window().Exists());
    EXPECT_TRUE(JournalOf("quit.Show").empty());
}

// --- params ---------------------------------------------------------------------------------

TEST(GameParamsTest, PersistentNamesAreExactlyTheProductsList)
{
    for (std::string_view name : {"FullScreenMode", "MusicVolume", "SoundVolume", "show_intro", "show_how_to_play",
                                  "ShowHints"})
        EXPECT_TRUE(TGame::IsPersistentParam(name)) << name;
    // Names must match whole and in case: "show" is just the start of a listed name, and
    // "MusicVolume;SoundVolume" would slip through a plain text search in a joined list.
    for (std::string_view name : {"musicvolume", "ScreenWidth", "Hints", "", "MusicVolume;SoundVolume", "show"})
        EXPECT_FALSE(TGame::IsPersistentParam(name)) << name;
}

class ParamsTest : public GameTest {
protected:
    // Does not start the game, so that a test can fill the options store first.
    void SetUp() override
    {
        WriteDescription(R"(maings="menu")", R"(<params>)"
                                             R"(<param name="MusicVolume" value="30"/>)"
                                             R"(<param name="SoundVolume" value="70"/>)"
                                             R"(<param name="ShowHints" value="yes"/>)"
                                             R"(<param name="ScreenWidth" value="800"/>)"
                                             R"(<param name="ScreenHeight" value="600"/>)"
                                             R"(<param name="Custom" value="x"/>)"
                                             R"(</params>)" +
                                                 Screens({Screen("menu")}));
    }
};

TEST_F(ParamsTest, TheOptionsStoreOverridesTheDefaultsAndAnEmptyOrMissingValueTakesTheDefault)
{
    // One param for each case: MusicVolume has a stored 55 that beats the default 30, ShowHints is
    // stored empty, and SoundVolume is not stored. The last two take their defaults, "yes" and
    // "70", which are also written to the store.
    ASSERT_TRUE(SetOption("MusicVolume", "55"));
    ASSERT_TRUE(SetOption("ShowHints", ""));
    StartGame();
    EXPECT_EQ(Game().GetParam("MusicVolume").ToText(), "55");
    EXPECT_EQ(Engine().GetEngineParam("MusicVolume").ToText(), "55");
    EXPECT_EQ(StoredOption("ShowHints"), "yes");
    EXPECT_EQ(StoredOption("SoundVolume"), "70");
    // ScreenWidth is not persistent, so its default reaches the display but not the store.
    EXPECT_EQ(StoredOption("ScreenWidth"), "<none>");
    EXPECT_TRUE(Engine().GetEngineParam("Custom").IsNull());
    EXPECT_TRUE(Game().GetParam("Nothing").IsNull());
    // The description's screen size reached the display.
    EXPECT_EQ(Window().DisplayModes().back().width, 800);
    EXPECT_EQ(Window().DisplayModes().back().height, 600);
}

// SetParam reaches up to three places: the game's own params, the engine if it knows the name, and
// the store if the name is persistent. SoundVolume goes to the engine and the store, while Custom
// stays with the game.
TEST_F(ParamsTest, SetParamStoresOnlyPersistentParamsAndSetParamValueStoresNothing)
{
    StartGame();
    Game().SetParam("SoundVolume", "40");
    Game().SetParam("Custom", "y");
    Game().SetParam("ScreenWidth", "640");
    EXPECT_EQ(StoredOption("SoundVolume"), "40");
    EXPECT_EQ(Engine().GetEngineParam("SoundVolume").ToText(), "40");
    EXPECT_EQ(StoredOption("Custom"), "<none>");
    EXPECT_EQ(Game().GetParam("Custom").ToText(), "y");
    EXPECT_TRUE(Engine().GetEngineParam("Custom").IsNull());
    // A display param that changed is applied at once.
    EXPECT_EQ(Window().DisplayModes().back().width, 640);

    Game().SetParamValue("MusicVolume", TVariant("10"));
    Game().SetParamValue("Fresh", TVariant(3));
    EXPECT_EQ(Engine().GetEngineParam("MusicVolume").ToText(), "10");
    // The 30 is the description's default, which the start wrote to the store; the 10 went to the
    // engine alone.
    EXPECT_EQ(StoredOption("MusicVolume"), "30");
    EXPECT_EQ(Game().GetParam("Fresh").ToInt(), 3);
}

// --- cursors --------------------------------------------------------------------------------

class CursorTest : public GameTest {
protected:
    // The constructor runs before SetUp and the test body, so the scene_sprite type is registered
    // by the time a description that uses it is read.
    CursorTest() { RegisterSceneWidgets(); }
    // The default is the second cursor, so a game that simply took the first would be caught.
    static constexpr char kCursors[] =
        R"(<cursors default_cursor_name="pointer">)"
        R"(<cursor name="plain"/>)"
        R"(<cursor name="pointer" hotspotx="14" hotspoty="14">)"
        R"(<widget type="scene_sprite" visible="yes" width="48" height="48" color="$FFFF0000"/></cursor>)"
        R"(</cursors>)";
    // Works only after the start of a game whose description contains kCursors, as neither the
    // collection nor the cursor is checked for null.
    Ref<IWidget> Pointer() { return Game().GetCursors()->GetCursor(TVariant("pointer"))->GetWidget(); }
};

TEST_F(CursorTest, TheCursorFollowsThePointerOnceTheLogoHasGoneAndIsDrawnOverTheScreens)
{
    WriteDescription(R"(splashlogosgs="logo" maings="menu")", kCursors + Screens({Screen("logo"), Screen("menu")}));
    StartGame();
    EXPECT_EQ(Game().GetCursors()->GetCurrentCursor()->GetName(), "pointer");
    // Exactly one call: the system cursor is hidden once, as the game draws its own.
    EXPECT_EQ(Window().CursorVisibilityCalls(), (std::vector<bool>{false}));
    EXPECT_EQ(Pointer()->GetOwner(), static_cast<IWidgetOwner*>(&Game()));

    Window().PushMouseMove(100, 100);
    Frames(2);
    EXPECT_EQ(Pointer()->GetAnchorLeft(), 0); // still while the logo screen is shown
    ASSERT_TRUE(Game().CloseGameScreen(&Scripted("logo"), nullptr));
    Frames(2);
    // The hotspot is subtracted from the pointer position: 100 - 14 = 86. No new mouse move was
    // needed after the logo closed. The move to (300, 20) below gives 286 and 6 in the same way.
    EXPECT_EQ(Pointer()->GetAnchorLeft(), 86);
    EXPECT_EQ(Pointer()->GetAnchorTop(), 86);
    Window().PushMouseMove(300, 20);
    Frames(1);
    EXPECT_EQ(Pointer()->GetAnchorLeft(), 286);
    EXPECT_EQ(Pointer()->GetAnchorTop(), 6);
    const THeadlessWindow::TFrame* frame = Window().LastFrame();
    ASSERT_TRUE(frame);
    // The mask drops the alpha byte. The sprite is 48 wide and starts at x 286, so 300 lies on it
    // and 285 is the first column outside.
    EXPECT_EQ(frame->At(300, 20) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(frame->At(285, 20) & 0xFFFFFFu, 0u);
}

TEST_F(CursorTest, AHandledPressRestartsTheCursorsAnimation)
{
    WriteDescription(R"(maings="menu")", kCursors + Screens({Screen("menu")}));
    StartGame();
    Frames(20);
    auto* sprite = dynamic_cast<TSceneSprite*>(Pointer().Get());
    ASSERT_TRUE(sprite);
    // Twenty frames bring the animation to 150 or more, far enough for a restart to show as a
    // smaller time even after the frame that follows the click.
    const int32_t before = sprite->GetCurrentTime();
    EXPECT_GE(before, 150);
    Window().PushClick(50, 50);
    Frames(1);
    EXPECT_LT(sprite->GetCurrentTime(), before);
    // A press the screen does not handle leaves it running.
    Scripted("menu").handles = false;
    Frames(20);
    const int32_t running = sprite->GetCurrentTime();
    Window().PushClick(50, 50);
    Frames(1);
    EXPECT_GT(sprite->GetCurrentTime(), running);
}

TEST_F(CursorTest, ADefaultNameOfNoCursorSelectsTheFirst)
{
    WriteDescription(R"(maings="menu")", R"(<cursors default_cursor_name="gone"><cursor name="plain"/></cursors>)" +
                                             Screens({Screen("menu")}));
    StartGame();
    EXPECT_EQ(Game().GetCursors()->GetCurrentCursor()->GetName(), "plain");
    Frames(2); // a cursor without a look draws nothing and moves nothing
}

// The count looks for hide calls alone, so calls that show the system cursor would be allowed.
TEST_F(CursorTest, WithoutCursorsTheSystemCursorStays)
{
    WriteDescription(R"(maings="menu")", Screens({Screen("menu")}));
    StartGame();
    Frames(2);
    EXPECT_EQ(Game().GetCursors(), nullptr);
    EXPECT_EQ(std::count(Window().CursorVisibilityCalls().begin(), Window().CursorVisibilityCalls().end(), false), 0);
}

// --- shut-down ------------------------------------------------------------------------------

TEST_F(StackTest, ShutDownSavesTheProfiles)
{
    ASSERT_TRUE(Game().GetUserProfiles()->FindOrCreateProfile("Ann"));
    Game().GetUserProfiles()->SetCurrentProfile("Ann");
    // Finalize has to do the saving by itself. The new collection then reads the profiles back, so
    // nothing left in the game's own collection can satisfy the check.
    Engine().Finalize();
    Ref<TUserProfileCollection> loaded = Create<TUserProfileCollection>();
    loaded->LoadProfiles();
    ASSERT_TRUE(loaded->GetCurrentProfile());
    EXPECT_EQ(loaded->GetCurrentProfile()->GetName(), "Ann");
}

} // namespace
} // namespace glint::test
