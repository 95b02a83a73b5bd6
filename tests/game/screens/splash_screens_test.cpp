// The splash screens of the start-up: the loading splash goes on to the main menu when the
// loading is complete, at once or through its wait button, which counts only then; the logo
// screen closes when its sequence has ended.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/resource.h"
#include "engine/storage/hier_storage.h"
#include "game/screens/screens_fixture.h"
#include "game/screens/splash_screens.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// Makes entries named late0, late1 and so on; a count of 8 ends with late7, which a test looks up
// to see that the whole list was loaded.
std::string ResourceList(int count)
{
    std::string xml = "<resources><content>";
    for (int i = 0; i < count; ++i)
        xml += "<resource name=\"late" + std::to_string(i) + "\" type=\"SoundGroupResource\"/>";
    return xml + "</content></resources>";
}

// The "asynch" mode spreads the loading over the frames after the start, which leaves time to
// press a button while it still runs.
constexpr char kLateFiles[] =
    R"(<resourcefiles><resourcefile name="late" filename="data\late.xml" loadmode="asynch"/></resourcefiles>)";

class SplashTest : public ScreensTest {
protected:
    void StartSplash(std::string_view splashAttributes)
    {
        // The list has to be on disk before StartGame, since the description names it as a
        // resource file.
        WriteEnciphered("data/late.xml", ResourceList(8));
        // The parentheses make the inner text a std::string first; two plain character arrays
        // could not be added. The last argument is false so that a test can act before the loading
        // ends.
        StartGame(R"(splashgs="splash" maings="menu")",
                  kLateFiles + ("<gamescreens>" + ScreenXml("test_base_screen", "menu", "") +
                                ScreenXml("GameScreenSplash", "splash", ButtonXml("button_wait", 100, 100), splashAttributes) +
                                "</gamescreens>"),
                  false);
    }
};

TEST_F(SplashTest, TheWaitButtonCountsOnlyOnceTheLoadingIsComplete)
{
    StartSplash(R"(wait_button_name="button_wait")");
    // Pressed while the resources load: each one loaded runs one message or frame.
    bool pressed = false;
    // The hook runs as frames are presented and queues the click a single time, while the splash
    // is alone on the stack and the game still loads.
    Window().SetPresentHook([&](THeadlessWindow& window) {
        if (pressed || Stack() != Names{"splash"} || !Game().IsLoading()) return;
        pressed = true;
        // The button covers (100, 100) to (200, 140), so this is its middle.
        window.PushMouseMove(150, 120);
        window.PushClick(150, 120);
    });
    UntilLoaded();
    // The hook holds references to locals of this test, so it is removed as soon as it has done
    // its work.
    Window().SetPresentHook({});
    // Without a press during the loading the checks below would prove nothing.
    ASSERT_TRUE(pressed);
    // An empty queue shows that the early click was handled, not that it still waits for its turn.
    EXPECT_EQ(Window().QueuedMessages(), 0u);
    EXPECT_TRUE(Engine().GetResource("late7"));
    auto& splash = Screen<TGameScreenSplash>("splash");
    EXPECT_TRUE(splash.IsLoadComplete());
    // The early click was not remembered either: the splash still waits, and the same click counts
    // only now.
    EXPECT_EQ(Stack(), Names{"splash"});
    Click(150, 120);
    EXPECT_EQ(Stack(), Names{"menu"});
}

TEST_F(SplashTest, WithoutItsWaitButtonTheSplashGoesOnToTheMenuWhenTheLoadingIsComplete)
{
    // No widget of the screen has this name, so there is no button to wait for.
    StartSplash(R"(wait_button_name="button_missing")");
    UntilLoaded();
    EXPECT_EQ(Stack(), Names{"menu"});
    Ref<IHierStorageRoot> saved = NewStorage("gamescreen");
    // The name is saved as it was given, although no widget was found for it.
    Screen("splash").Save(Query<IHierStorage>(saved).Get());
    EXPECT_EQ(Query<IHierStorage>(saved)->GetAttribute("wait_button_name", TVariant()).ToText(), "button_missing");
}

TEST_F(SplashTest, ASplashWithoutAWaitButtonNameSavesItEmpty)
{
    StartSplash("");
    UntilLoaded();
    EXPECT_EQ(Stack(), Names{"menu"});
    Ref<IHierStorageRoot> saved = NewStorage("gamescreen");
    Screen("splash").Save(Query<IHierStorage>(saved).Get());
    // The default passed in is an empty variant, so a value that is not empty shows that the
    // attribute was written at all.
    EXPECT_FALSE(Query<IHierStorage>(saved)->GetAttribute("wait_button_name", TVariant()).IsEmpty());
}


// A logo screen of two steps of 100 ms and a hide effect of 300 ms.
class LogoTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The sound and the list naming it are written first, because StartGame loads them through
        // the description.
        WriteFile("data/ding.wav", "wave");
        WriteEnciphered("data/cues.xml", R"(<resources><content>)"
                                         R"(<resource name="ding" type="SoundResource" file="data\ding.wav"/>)"
                                         R"(</content></resources>)");
        const std::string sequence =
            R"(<widget type="SequenceControl" name="logos" visible="yes" mousestop="yes" enabled="yes" width="800" )"
            R"(height="600" step_duration_time="100"><widgets>)"
            R"(<widget type="scene_sprite" name="first" width="10" height="10"/>)"
            R"(<widget type="scene_sprite" name="second" width="10" height="10"/>)"
            R"(</widgets></widget>)";
        const std::string effect =
            R"(<effects><widgets><widget type="func_appearance_effect" name="hide_effect" durationtime="300" )"
            R"(surfaceparamname="picture/surface"><widgets><widget type="surface_widget" name="picture" visible="yes"/>)"
            R"(</widgets></widget></widgets></effects>)"
            R"(<sounds><sound name="sound_hide_window" resourcename="ding"/></sounds>)";
        // Not run until loaded, because the first test step expects the logo screen to be on the
        // stack still.
        StartGame(R"(splashlogosgs="logo" maings="menu")",
                  R"(<resourcefiles><resourcefile name="cues" filename="data\cues.xml" loadmode="synch"/></resourcefiles>)"
                  "<gamescreens>" +
                      ScreenXml("test_base_screen", "menu", "") +
                      "<gamescreen type=\"GameScreenSplashLogos\" name=\"logo\"><window><widgets>" + sequence +
                      "</widgets>" + effect + "</window></gamescreen></gamescreens>",
                  false);
    }
    int Plays()
    {
        // The calls are copied before the log is cleared, so each use counts the plays since the
        // use before it.
        const std::vector<TAudioCall> calls = ChannelCalls();
        Audio().ClearCalls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const TAudioCall& call) { return call.op == TAudioOp::ChannelPlay; }));
    }
};

TEST_F(LogoTest, TheLogoScreenClosesWhenItsSequenceHasEndedAndTheMenuFollows)
{
    ASSERT_EQ(Stack(), Names{"logo"});
    // Drops whatever the start-up played, so the counts below belong to the logo screen.
    Audio().ClearCalls();
    Frames(15); // 150 ms: the second step
    EXPECT_EQ(Stack(), Names{"logo"});
    EXPECT_EQ(Plays(), 0);
    int frames = 0;
    // A frame stands for 10 ms here, so the limit of 200 frames is two seconds. About 15 frames
    // remain until 300 ms and the hide takes another 30, some 45 in all. A screen closing without
    // its hide effect would leave after about 15 and fail the lower bound of 30.
    while (Stack().size() == 1 && Stack()[0] == "logo" && frames < 200) {
        Frames(1);
        ++frames;
    }
    // Past the last step at 300 ms, then the 300 ms hide: one hide sound for the whole of it.
    EXPECT_GE(frames, 30);
    UntilLoaded();
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(Plays(), 1);
}

} // namespace
} // namespace glint::test
