// The screen base on the real engine and the real game object: the description it loads and
// saves, focus and the Tab order, mouse routing and capture, the screen's sounds and music,
// the cursor it selects, its end-of-frame reports and its input while it hides.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/sound_cues.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"
#include "game/core/cursors.h"
#include "game/core/game_fixture.h"
#include "game/core/game_screen.h"
#include "game/core/probe_widget.h"
#include "game/core/screen_collection.h"
#include "widgets/core/group_widget.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// XML of a 100 by 40 probe that stops the mouse. The extra attributes come last and must not
// repeat one written here, since XML forbids the same attribute twice in an element; visible is
// the one exception, handled below.
std::string Probe(std::string_view name, int left, int top, std::string_view attributes = "")
{
    // The default visible="yes" is left out as soon as the caller passes a visible attribute of
    // its own, so visible="no" does not end up beside it.
    const bool shown = attributes.find("visible=") == std::string_view::npos;
    return "<widget type=\"probe\" name=\"" + std::string(name) + "\"" + (shown ? " visible=\"yes\"" : "") +
           " mousestop=\"yes\" anchor_left=\"" +
           std::to_string(left) + "\" anchor_top=\"" + std::to_string(top) + "\" width=\"100\" height=\"40\" " +
           std::string(attributes) + "/>";
}

// The window argument is the complete window element, placed as the content of the gamescreen
// element; the attributes go onto the gamescreen itself.
std::string GameScreen(std::string_view name, std::string_view window, std::string_view attributes = "")
{
    return "<gamescreen type=\"GameScreen\" name=\"" + std::string(name) + "\" " + std::string(attributes) + ">" +
           std::string(window) + "</gamescreen>";
}

// Probe events of the journal, the screens' own left out.
Names ProbeEvents(std::string_view probe) { return JournalOf(std::string(probe) + "."); }

class ScreenTest : public GameTest {
protected:
    // The widget types are registered in the constructor, which runs before SetUp and the test
    // body, so they are known by the time a description with probes and sprites is loaded.
    ScreenTest()
    {
        RegisterProbeWidget();
        RegisterSceneWidgets();
    }
    // Hides the fixture's static Screen, which builds XML for a scripted screen. In these tests
    // Screen("menu") is the live object, and GameScreen() writes the XML. A wrong name or type
    // throws, because a reference cannot stand for "not found".
    TGameScreen& Screen(std::string_view name)
    {
        auto* screen = dynamic_cast<TGameScreen*>(Game().GetGameScreens()->GetScreen(TVariant(name)).Get());
        if (!screen) throw std::logic_error("no game screen " + std::string(name));
        return *screen;
    }
    // The name is looked up by the screen's FindWidget, so a nested probe needs its path, as in
    // "box/inner".
    TProbeWidget& ProbeOf(std::string_view screen, std::string_view probe)
    {
        auto* widget = dynamic_cast<TProbeWidget*>(Screen(screen).FindWidget(probe).Get());
        if (!widget) throw std::logic_error("no probe " + std::string(probe));
        return *widget;
    }
    // Press, character and release, as the SDL side sends a key that types one.
    void PressKey(uint32_t key, char16_t character)
    {
        // The push only queues the key; the frame after it lets the engine deliver the messages,
        // so the journal can be read on return.
        Window().PushKeyPress(key, character);
        Frames(1);
    }
};

// --- the description ------------------------------------------------------------------------

TEST_F(ScreenTest, TheWindowElementPlacesTheRootAndItLoadsBackAsSaved)
{
    // The window element carries odd values on purpose: both left and anchor_left, a top that is
    // no number, and mousestop="no". The last gamescreen has a type that is not a screen, to see
    // that it is left out without spoiling the rest.
    WriteDescription(R"(maings="menu")",
                     "<gamescreens>" +
                         GameScreen("menu",
                                    R"(<window left="30" top="bad" anchor_left="500" mousestop="no">)"
                                    R"(<widgets>)" +
                                        Probe("a", 5, 6) +
                                        R"(</widgets>)"
                                        R"(<musics><music name="music_background" resourcename="tune"/></musics>)"
                                        R"(<sounds><sound name="sound_show_window" resourcename="ding"/></sounds>)"
                                        R"(</window>)",
                                    R"(cursor_name="busy")") +
                         R"(<gamescreen type="Sound" name="notascreen"/>)"
                         "</gamescreens>");
    StartGame();
    EXPECT_TRUE(m_log.Contains("\"notascreen\" is skipped"));
    EXPECT_EQ(Game().GetGameScreens()->GetCount(), 1);
    TGameScreen& menu = Screen("menu");
    EXPECT_EQ(menu.GetCursorName(), "busy");
    Ref<IWidget> root = menu.GetRootWidget();
    // left wins over anchor_left="500", the unreadable top counts as 0, and the root stops the
    // mouse although the description says no.
    EXPECT_EQ(root->GetAnchorLeft(), 30);
    EXPECT_EQ(root->GetAnchorTop(), 0);
    EXPECT_TRUE(root->GetMouseStop());
    // The bounds enclose the probe, not the root's own position: the root at 30,0 plus the probe
    // at 5,6 gives 35,6, and its size of 100 by 40 gives the far corner 135,46.
    EXPECT_EQ(menu.GetBounds(), (TRect{35, 6, 135, 46}));

    // The screen goes through XML text and into a fresh object, so a value that Save leaves out or
    // Load does not read shows up as a difference. The cues are looked for in the text alone.
    Ref<IHierStorageRoot> saved = NewStorage("gamescreen");
    menu.Save(Query<IHierStorage>(saved).Get());
    const std::string xml = Query<IHierStorage>(saved)->GetXML();
    Ref<TGameScreen> back = Create<TGameScreen>();
    back->Load(ParseStorage(xml).Get());
    EXPECT_EQ(back->GetName(), "menu");
    EXPECT_EQ(back->GetCursorName(), "busy");
    EXPECT_EQ(back->GetRootWidget()->GetAnchorLeft(), 30);
    EXPECT_TRUE(back->FindWidget("a"));
    EXPECT_NE(xml.find("music_background"), std::string::npos) << xml;
    EXPECT_NE(xml.find("sound_show_window"), std::string::npos) << xml;
}

// --- focus and Tab --------------------------------------------------------------------------

class FocusTest : public ScreenTest {
protected:
    // Among the root's direct children the tab stops are, in order, a, hidden, off and eater;
    // plain is none, and inner sits one level down in a group. Probes with handles="no" let a Tab
    // release through to the screen, while eater keeps it for itself. The screens single and none
    // cover one tab stop and no tab stop.
    void SetUp() override
    {
        WriteDescription(R"(maings="menu")",
                         "<gamescreens>" +
                             GameScreen("menu", "<window><widgets>" + Probe("plain", 0, 0) +
                                                    Probe("a", 0, 50, R"(tabstop="yes" handles="no")") +
                                                    Probe("hidden", 0, 100, R"(tabstop="yes" visible="no")") +
                                                    Probe("off", 0, 150, R"(tabstop="yes" enabled="no" handles="no")") +
                                                    Probe("eater", 0, 200, R"(tabstop="yes")") +
                                                    R"(<widget type="group_widget" name="box" visible="yes"><widgets>)" +
                                                    Probe("inner", 200, 0, R"(tabstop="yes" handles="no")") +
                                                    "</widgets></widget></widgets></window>") +
                             GameScreen("single", "<window><widgets>" + Probe("only", 0, 0, R"(tabstop="yes" handles="no")") +
                                                      Probe("plain2", 0, 50) + "</widgets></window>") +
                             GameScreen("none", "<window><widgets>" + Probe("plain3", 0, 0) + "</widgets></window>") +
                             "</gamescreens>");
        StartGame();
        // The first frame brings up the main menu and with it the first focus. The journal is not
        // cleared afterwards, so a test can still see that FocusGot.
        Frames(1);
    }
};

// The order under test is a, then off, then eater. The probe named hidden is passed over because
// it is invisible, whereas a disabled widget still takes the focus.
TEST_F(FocusTest, ShowFocusesTheFirstVisibleTabStopAndTabReleasesMoveOnSkippingHiddenOnes)
{
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "a");
    EXPECT_EQ(ProbeEvents("a"), (Names{"a.FocusGot"}));
    Journal().clear();
    PressKey(VK_TAB, u'\t');
    // Only the release moves it: past the hidden one, onto the disabled one.
    EXPECT_EQ(ProbeEvents("a"), (Names{"a.Key(256,9)", "a.Key(258,9)", "a.Key(257,9)", "a.FocusLost"}));
    EXPECT_EQ(ProbeEvents("off"), (Names{"off.FocusGot"}));
    PressKey(VK_TAB, u'\t');
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "eater");
    // A focused widget that handles the release keeps the focus.
    PressKey(VK_TAB, u'\t');
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "eater");
    EXPECT_TRUE(ProbeEvents("plain").empty());
    EXPECT_TRUE(ProbeEvents("hidden").empty());
}

// Sends the Tab release straight to the game object, without the key press before it, because the
// release alone moves the focus.
TEST_F(FocusTest, TabWrapsRoundAndAFocusBelowTheRootsChildrenRestartsTheOrder)
{
    Screen("menu").SetFocus(&ProbeOf("menu", "off"));
    EXPECT_TRUE(Game().KeyEvent(WM_KEYUP, VK_TAB, kKeyDataUp)); // off answers no: moves to eater
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "eater");
    Ref<IWidget> inner = Screen("menu").FindWidget("box/inner");
    ASSERT_TRUE(inner);
    // inner is a tab stop but no direct child of the root, so it has no place in the order the
    // screen walks; the search starts over and lands on a instead of moving on from box.
    Screen("menu").SetFocus(inner.Get());
    EXPECT_TRUE(Game().KeyEvent(WM_KEYUP, VK_TAB, kKeyDataUp));
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "a");
    // From the last tab stop back to the first: the disabled one sits between them.
    Screen("menu").SetFocus(&ProbeOf("menu", "off"));
    // Without eater as a tab stop, off is the last one in the order, so the next Tab has to wrap
    // round to a.
    ProbeOf("menu", "eater").SetTabStop(false);
    EXPECT_TRUE(Game().KeyEvent(WM_KEYUP, VK_TAB, kKeyDataUp));
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "a");
}

// The search goes round and comes back to the widget it started from. The focus is still taken
// away and given again, so the probe records FocusLost and then FocusGot.
TEST_F(FocusTest, ASingleTabStopKeepsTheFocusAndHearsItLeaveAndComeBack)
{
    ASSERT_TRUE(Game().ShowGameScreen("single", nullptr));
    Journal().clear();
    PressKey(VK_TAB, u'\t');
    EXPECT_EQ(ProbeEvents("only"), (Names{"only.Key(256,9)", "only.Key(258,9)", "only.Key(257,9)", "only.FocusLost",
                                          "only.FocusGot"}));
    EXPECT_EQ(Screen("single").GetFocus()->GetName(), "only");
}

// A key that arrives while nothing has the focus first gives it to the first tab stop and is then
// offered to that widget. The result is the widget's answer, so false here does not mean that no
// widget was found.
TEST_F(FocusTest, KeysFindTheFirstTabStopWhenNothingHasTheFocusAndNothingWithoutOne)
{
    Screen("menu").KillFocus();
    EXPECT_EQ(ProbeEvents("a").back(), "a.FocusLost");
    EXPECT_FALSE(Game().KeyEvent(WM_KEYDOWN, VK_LEFT, 1)); // a answers no
    EXPECT_EQ(Screen("menu").GetFocus()->GetName(), "a");
    ASSERT_TRUE(Game().ShowGameScreen("none", nullptr));
    // A screen without tab stops shows with no focus, and a key finds no receiver: the result is
    // false and the plain probe hears nothing.
    EXPECT_FALSE(Screen("none").GetFocus());
    EXPECT_FALSE(Game().KeyEvent(WM_KEYDOWN, VK_LEFT, 1));
    EXPECT_TRUE(ProbeEvents("plain3").empty());
}

// --- the mouse ------------------------------------------------------------------------------

class MouseTest : public ScreenTest {
protected:
    // In screen coordinates button covers 100,100 to 200,140 and under covers 300,100 to 400,140.
    // The sprite glass lies above the left half of under, up to x 350. The dialog's window starts
    // at 400,300, which puts ok at 410,310 to 510,350.
    void SetUp() override
    {
        WriteDescription(R"(maings="menu")",
                         "<gamescreens>" +
                             GameScreen("menu", "<window><widgets>" + Probe("button", 100, 100, R"(captures="yes")") +
                                                    Probe("under", 300, 100) +
                                                    R"(<widget type="scene_sprite" name="glass" visible="yes" z="5" )"
                                                    R"(anchor_left="300" anchor_top="100" width="50" height="40"/>)" +
                                                    "</widgets></window>") +
                             GameScreen("dialog", R"(<window left="400" top="300"><widgets>)" +
                                                      Probe("ok", 10, 10) + "</widgets></window>") +
                             "</gamescreens>");
        StartGame();
        Frames(1);
        // Drops what the start and the first show wrote, so the tests can compare whole lists of
        // probe events.
        Journal().clear();
    }
};

TEST_F(MouseTest, TheCaptureGetsEveryMessageUntilReleasedAndOthersGetWhatIsUnderThePointer)
{
    // The press at 120,110 lands on button, which takes the capture. The move and the release at
    // 320,110 lie over under but still go to button, and the release ends the capture. The last
    // two moves then find under, once beneath the sprite at x 320 and once beside it at x 360.
    Window().PushMessage({WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(120, 110)});
    Window().PushMouseMove(320, 110, MK_LBUTTON);
    Window().PushMessage({WM_LBUTTONUP, 0, MakeMouseLParam(320, 110)});
    Window().PushMouseMove(320, 110);
    Window().PushMouseMove(360, 110);
    Frames(1);
    EXPECT_EQ(ProbeEvents("button"), (Names{"button.Mouse(513 120,110)", "button.Mouse(512 320,110)",
                                            "button.Mouse(514 320,110)", "button.CaptureLost"}));
    // The sprite above it does not stop the mouse: the probe beneath gets the moves, in the
    // screen's coordinates.
    EXPECT_EQ(ProbeEvents("under"), (Names{"under.Mouse(512 320,110)", "under.Mouse(512 360,110)"}));
    EXPECT_FALSE(Screen("menu").GetCapture());
}

TEST_F(MouseTest, OnlyTheTopScreenHearsTheMouseAndAShownScreenStartsWithoutCapture)
{
    Window().PushMessage({WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(120, 110)});
    Frames(1);
    // The cast makes both sides IWidget pointers, so the comparison is about the same interface of
    // the same object.
    ASSERT_EQ(Screen("menu").GetCapture().Get(), static_cast<IWidget*>(&ProbeOf("menu", "button")));
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    EXPECT_FALSE(Screen("dialog").GetCapture());
    Window().PushMouseMove(415, 315);
    // This point lies over button in the menu but outside the dialog. The menu's capture does not
    // pull the release in either, so button's list stays at the one press.
    Window().PushMessage({WM_LBUTTONUP, 0, MakeMouseLParam(120, 110)});
    Frames(1);
    EXPECT_EQ(ProbeEvents("ok"), (Names{"ok.Mouse(512 415,315)"}));
    EXPECT_EQ(ProbeEvents("button"), (Names{"button.Mouse(513 120,110)"}));
    // The menu keeps its capture beneath the dialog.
    EXPECT_TRUE(Screen("menu").GetCapture());
    EXPECT_FALSE(Game().MouseEvent(WM_MOUSEMOVE, {5, 5}, 0)); // nothing of the dialog there
}

// Calls the screen directly instead of going through the game, so it is the screen itself that
// refuses the input and not the choice of the top screen. The press before Hide shows that the
// same point is accepted otherwise.
TEST_F(MouseTest, AHidingScreenTakesNoInput)
{
    ASSERT_TRUE(Game().ShowGameScreen("dialog", nullptr));
    TGameScreen& dialog = Screen("dialog");
    EXPECT_TRUE(dialog.MouseEvent(WM_LBUTTONDOWN, {415, 315}, MK_LBUTTON));
    dialog.Hide();
    Journal().clear();
    EXPECT_FALSE(dialog.MouseEvent(WM_LBUTTONDOWN, {415, 315}, MK_LBUTTON));
    EXPECT_FALSE(dialog.KeyEvent(WM_KEYDOWN, VK_RETURN, 1));
    EXPECT_TRUE(Journal().empty());
    // Showing the screen again ends the hiding, and the same click is taken once more.
    dialog.Show(nullptr);
    EXPECT_TRUE(dialog.MouseEvent(WM_LBUTTONDOWN, {415, 315}, MK_LBUTTON));
}

// --- end of frame ---------------------------------------------------------------------------

TEST_F(MouseTest, ADeactivatedScreenReportsOnceMoreAndThenNot)
{
    // The game calls EndFrame while frames run; after the two frames the test calls it by hand, so
    // every further report to the probe can be counted exactly.
    TProbeWidget& button = ProbeOf("menu", "button");
    Frames(2);
    const int reports = button.endFrames;
    EXPECT_EQ(reports >= 2, true);
    // The first EndFrame after Deactivate already returns false but still reaches the widgets,
    // which takes the count to reports + 1. The second one does not reach them. Activate starts
    // the reports again.
    Screen("menu").Deactivate();
    EXPECT_FALSE(Screen("menu").EndFrame());
    EXPECT_EQ(button.endFrames, reports + 1);
    EXPECT_FALSE(Screen("menu").EndFrame());
    EXPECT_EQ(button.endFrames, reports + 1);
    Screen("menu").Activate();
    EXPECT_TRUE(Screen("menu").EndFrame());
    EXPECT_EQ(button.endFrames, reports + 2);
}

// --- show and hide effects -----------------------------------------------------------------

// A screen that writes its OnShow and OnShowFinished into the journal.
class TJournalScreen : public TGameScreen {
public:
    // The type attribute in the descriptions below names this key, and the scoped key in
    // EffectsTest registers the class under it.
    static constexpr std::string_view kTypeKey = "JournalScreen";

protected:
    void OnShow(IParamCollection*) override { Journal().push_back(GetName() + ".OnShow"); }
    void OnShowFinished(IParamCollection* params) override
    {
        // The suffix shows whether the params given to the show came through to its end; a null
        // pointer leaves it off.
        Journal().push_back(GetName() + ".OnShowFinished" + (params ? "(params)" : ""));
    }
};

// Effects that show the snapshot in a surface widget for their duration.
std::string Effects(int showMs, int hideMs)
{
    auto effect = [](std::string_view name, int ms) {
        return R"(<widget type="func_appearance_effect" name=")" + std::string(name) + R"(" durationtime=")" +
               std::to_string(ms) +
               R"(" surfaceparamname="picture/surface"><widgets><widget type="surface_widget" name="picture" )"
               R"(visible="yes"/></widgets></widget>)";
    };
    std::string xml = "<effects><widgets>";
    // A negative duration leaves the effect out, so Effects(200, -1) describes a window with a
    // show effect and no hide effect. A duration of 0 would still write one.
    if (showMs >= 0) xml += effect("show_effect", showMs);
    if (hideMs >= 0) xml += effect("hide_effect", hideMs);
    return xml + "</widgets></effects>";
}

class EffectsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // Like GameScreen, but of type JournalScreen, so the screen's own show events land in the
        // journal beside those of the probes.
        auto screen = [](std::string_view name, std::string_view window) {
            return R"(<gamescreen type="JournalScreen" name=")" + std::string(name) + R"(">)" + std::string(window) +
                   "</gamescreen>";
        };
        const std::string probe = "<widgets>" + Probe("face", 100, 100) + "</widgets>";
        // Four cases: menu has no effects, fx shows for 500 ms and hides for 300, showonly has
        // just a show effect of 200 ms, and off has the same effects as fx but switches them off
        // in its window.
        WriteDescription(R"(maings="menu")", "<gamescreens>" + screen("menu", "<window>" + probe + "</window>") +
                                                 screen("fx", "<window>" + probe + Effects(500, 300) + "</window>") +
                                                 screen("showonly", "<window>" + probe + Effects(200, -1) + "</window>") +
                                                 screen("off", R"(<window enable_effects="no">)" + probe +
                                                                   Effects(500, 300) + "</window>") +
                                                 "</gamescreens>");
        StartGame();
        Frames(1);
        Journal().clear();
    }
    // Frames until the journal holds the entry; how many it took, or -1.
    int FramesUntil(const std::string& entry, int most)
    {
        // The journal is looked at after a frame has run, so an entry that was there before the
        // call gives 1, not 0.
        for (int n = 1; n <= most; ++n) {
            Frames(1);
            if (std::find(Journal().begin(), Journal().end(), entry) != Journal().end()) return n;
        }
        return -1;
    }

    // Members are built before SetUp runs, so the type is registered when StartGame loads the
    // description.
    TScopedTypeKey m_journalKey = TScopedTypeKey::Of<TJournalScreen>();
};

// The screen does describe a show effect, but enable_effects="no" disables it. Both events are
// therefore written within ShowGameScreen, with no frame run in between.
TEST_F(EffectsTest, WithoutAShowEffectTheShowFinishesAtOnce)
{
    Ref<IParamCollection> params = NewParams();
    ASSERT_TRUE(Game().ShowGameScreen("off", params.Get()));
    EXPECT_EQ(Journal(), (Names{"off.OnShow", "off.OnShowFinished(params)"}));
    EXPECT_TRUE(Screen("off").IsVisible());
}

TEST_F(EffectsTest, AShowEffectHoldsBackOnShowFinishedUntilItHasEnded)
{
    ASSERT_TRUE(Game().ShowGameScreen("fx", nullptr));
    EXPECT_EQ(Journal(), (Names{"fx.OnShow"}));
    // A missing property reads as false here and as true in the check at the end, so neither check
    // can pass by the property being absent.
    EXPECT_TRUE(Screen("fx").GetRootWidget()->GetProperty("applyingeffect").ToBool().value_or(false));
    // 500 ms of 10 ms frames after the frame it started in (the effect had its first update at
    // the start): it ends in the 51st update, which then finishes the show.
    EXPECT_EQ(FramesUntil("fx.OnShowFinished", 60), 51);
    EXPECT_FALSE(Screen("fx").GetRootWidget()->GetProperty("applyingeffect").ToBool().value_or(true));
}

// The point 120,110 lies on the probe face. The same click is refused while the show effect runs
// and taken after it has finished, so it is the effect that makes the difference.
TEST_F(EffectsTest, DuringAnEffectClicksReachNoWidgetOfTheScreen)
{
    ASSERT_TRUE(Game().ShowGameScreen("fx", nullptr));
    Journal().clear();
    EXPECT_FALSE(Game().MouseEvent(WM_LBUTTONDOWN, {120, 110}, MK_LBUTTON));
    EXPECT_TRUE(Journal().empty());
    FramesUntil("fx.OnShowFinished", 60);
    EXPECT_TRUE(Game().MouseEvent(WM_LBUTTONDOWN, {120, 110}, MK_LBUTTON));
}

// CloseGameScreen only starts the hide here. The screen keeps its place on the stack until the
// effect has ended, yet it already refuses keys and clicks, and these do not fall through to the
// menu beneath it, whose probe is also named face.
TEST_F(EffectsTest, AHidingScreenStaysDrawnForItsHideEffectTakesNoInputAndThenGoes)
{
    ASSERT_TRUE(Game().ShowGameScreen("fx", nullptr));
    FramesUntil("fx.OnShowFinished", 60);
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("fx"), nullptr));
    EXPECT_EQ(StackNames(), (Names{"menu", "fx"}));
    EXPECT_TRUE(Screen("fx").IsHiding());
    Journal().clear();
    EXPECT_FALSE(Game().KeyEvent(WM_KEYDOWN, VK_RETURN, 1));
    EXPECT_FALSE(Game().MouseEvent(WM_LBUTTONDOWN, {120, 110}, MK_LBUTTON));
    EXPECT_TRUE(JournalOf("face.").empty());
    // The hide lasts 300 ms, which is 30 frames of 10 ms. After 29 the screen is still on the
    // stack; two more carry it past the end.
    Frames(29);
    EXPECT_EQ(StackNames(), (Names{"menu", "fx"}));
    Frames(2);
    EXPECT_EQ(StackNames(), (Names{"menu"}));
    EXPECT_FALSE(Screen("fx").IsVisible());
}

// No frame runs between these calls, so each stack check sees what the close did by itself. The
// first screen is closed before its 200 ms show effect could end, and that effect does not delay
// its going.
TEST_F(EffectsTest, WithoutAHideEffectAScreenGoesAtOnceAndDisabledEffectsShowAtOnceToo)
{
    ASSERT_TRUE(Game().ShowGameScreen("showonly", nullptr));
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("showonly"), nullptr)); // hidden during its show effect
    EXPECT_EQ(StackNames(), (Names{"menu"}));
    ASSERT_TRUE(Game().ShowGameScreen("off", nullptr));
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("off"), nullptr));
    EXPECT_EQ(StackNames(), (Names{"menu"}));
}

// --- sounds, music and cursors --------------------------------------------------------------

class CuesTest : public ScreenTest {
protected:
    // ding and dong are two resources on one wave file, which gives the menu separate sounds for
    // showing and hiding. The descriptions refer to the resources by name, and the resource file
    // maps the names to files.
    void SetUp() override
    {
        WriteFile("data/ding.wav", "wave");
        WriteFile("data/tune.xm", "module");
        WriteEnciphered("data/cues.xml", R"(<resources><content>)"
                                         R"(<resource name="ding" type="SoundResource" file="data\ding.wav"/>)"
                                         R"(<resource name="dong" type="SoundResource" file="data\ding.wav"/>)"
                                         R"(<resource name="tune" type="MusicResource" file="data\tune.xm"/>)"
                                         R"(</content></resources>)");
        WriteDescription(R"(maings="menu")",
                         R"(<resourcefiles><resourcefile name="cues" filename="data\cues.xml" loadmode="synch"/></resourcefiles>)"
                         R"(<cursors default_cursor_name="pointer"><cursor name="pointer"/><cursor name="busy"/></cursors>)"
                         "<gamescreens>" +
                             GameScreen("menu", R"(<window><sounds><sound name="sound_show_window" resourcename="ding"/>)"
                                                R"(<sound name="sound_hide_window" resourcename="dong"/></sounds>)"
                                                R"(<musics><music name="music_background" resourcename="tune"/></musics>)"
                                                R"(</window>)") +
                             GameScreen("wait", "<window/>", R"(cursor_name="busy")") +
                             GameScreen("quiet", "<window/>") + "</gamescreens>");
        // No frame is run here, unlike in the other fixtures, so the menu has not come up yet and
        // a test can catch the sounds of its first show.
        StartGame();
    }
    // Channel plays and stops of the audio device since the last call.
    std::vector<TAudioOp> Plays()
    {
        // Keeps the calls that start or end something audible. A slide counts as a stop only if
        // its second argument is kSlideToStop; other slides are ignored. Clearing the calls at the
        // end makes the next result start from here.
        std::vector<TAudioOp> ops;
        for (const TAudioCall& call : ChannelCalls())
            if (call.op == TAudioOp::ChannelPlay || call.op == TAudioOp::ChannelStop || call.op == TAudioOp::SampleStop ||
                (call.op == TAudioOp::ChannelSlideAttributes && call.args[1] == kSlideToStop))
                ops.push_back(call.op);
        Audio().ClearCalls();
        return ops;
    }
};

TEST_F(CuesTest, AShownScreenPlaysItsShowSoundAndMusicAndHidingPlaysTheOtherAndStopsIt)
{
    // Drops the calls made during the start, so the count below covers the menu's show alone.
    Audio().ClearCalls();
    Frames(1); // the main menu comes up
    const std::vector<TAudioOp> shown = Plays();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), TAudioOp::ChannelPlay), 2); // the sound, the music
    // A sound plays by the name it has in the window's sounds element, not by its resource name. A
    // name that is not there gives kNoAudioHandle.
    EXPECT_NE(Screen("menu").PlaySound("sound_hide_window"), kNoAudioHandle);
    EXPECT_EQ(Screen("menu").PlaySound("sound_gone"), kNoAudioHandle);
    // Stops the sound started by hand and forgets its calls, so the list checked next holds just
    // what closing the menu causes.
    Screen("menu").StopSound("sound_hide_window");
    Audio().ClearCalls();
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("menu"), nullptr));
    const std::vector<TAudioOp> hidden = Plays();
    // The play is the hide sound; the slide is the music, which fades out to a stop instead of
    // being cut off.
    EXPECT_EQ(hidden, (std::vector<TAudioOp>{TAudioOp::ChannelPlay, TAudioOp::ChannelSlideAttributes}));
    // A screen without cues plays nothing.
    ASSERT_TRUE(Game().ShowGameScreen("quiet", nullptr));
    EXPECT_TRUE(Plays().empty());
}

// The three screens are stacked as menu, wait and quiet, and the cursor goes from pointer to busy
// and back to pointer. Closing them from the top brings back the cursor of the screen beneath:
// busy for wait, then pointer for the menu.
TEST_F(CuesTest, AScreenSelectsItsCursorWhileShownAndTheOneBeforeComesBack)
{
    Frames(1);
    ICursorCollection* cursors = Game().GetCursors();
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "pointer");
    ASSERT_TRUE(Game().ShowGameScreen("wait", nullptr));
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "busy");
    ASSERT_TRUE(Game().ShowGameScreen("quiet", nullptr)); // no cursor of its own: the default
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "pointer");
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("quiet"), nullptr));
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "busy");
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("wait"), nullptr));
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "pointer");
}

} // namespace
} // namespace glint::test
