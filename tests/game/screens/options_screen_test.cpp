// The options page: it shows the settings, hides what the game does not know, and every
// change by the player is stored and reaches the engine; opening it changes and sounds nothing.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "game/screens/screens_fixture.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// Without hints the ShowHints param is left out altogether, not set to "no": a setting counts as
// unknown when the game has no such param.
std::string Params(bool withHints)
{
    return std::string(R"(<params><param name="FullScreenMode" value="no"/><param name="SoundVolume" value="73"/>)"
                       R"(<param name="MusicVolume" value="30"/>)") +
           (withHints ? R"(<param name="ShowHints" value="yes"/>)" : "") + "</params>";
}

class OptionsTest : public ScreensTest {
protected:
    // Starts the game with the options page over a menu. Tests click by position, so the layout
    // matters: the check boxes start at y 100 (hints) and 150 (screen mode), the buttons at x 400
    // with y 0 (close) and 50 (high scores).
    void StartOptions(bool withHints)
    {
        WriteFile("data/ding.wav", "wave");
        WriteEnciphered("data/cues.xml", R"(<resources><content>)"
                                         R"(<resource name="ding" type="SoundResource" file="data\ding.wav"/>)"
                                         R"(</content></resources>)");
        // Both track bars get this cue. The silence of the music bar is then the page's doing and
        // not the lack of a sound to play.
        const std::string cue = R"(<sounds><sound name="sound_checksoundvolume" resourcename="ding"/></sounds>)";
        StartGame(R"(maings="menu")",
                  R"(<resourcefiles><resourcefile name="cues" filename="data\cues.xml" loadmode="synch"/></resourcefiles>)" +
                      Params(withHints) + "<gamescreens>" + ScreenXml("test_base_screen", "menu", "") +
                      ScreenXml("GameScreenOptions", "GS_Options",
                                TrackBarXml("trackbar_soundvolume", 0, 0, cue) + TrackBarXml("trackbar_musicvolume", 0, 50, cue) +
                                    CheckBoxXml("checkbox_showhints", 0, 100) + CheckBoxXml("checkbox_screenmode", 0, 150) +
                                    ButtonXml("button_close", 400, 0) + ButtonXml("button_highscores", 400, 50)) +
                      ScreenXml("test_base_screen", "GS_HighScores", "") + "</gamescreens>");
    }
    void ShowOptions()
    {
        ASSERT_TRUE(Game().ShowGameScreen("GS_Options", nullptr));
        Frames(1);
    }
    bool Checked(std::string_view box) { return Widget("GS_Options", box)->GetProperty("CheckBoxState").ToBool().value_or(false); }
    // A position that cannot be read gives -1, which matches none of the expected values and so
    // fails the test.
    int Position(std::string_view bar) { return Widget("GS_Options", bar)->GetProperty("position").ToInt().value_or(-1); }
    // Counts the sounds started since the calls were last cleared, then clears them, so a second
    // call in a row counts only what came in between. The calls are copied first because clearing
    // would lose them.
    int SoundsPlayed()
    {
        const std::vector<TAudioCall> calls = ChannelCalls();
        Audio().ClearCalls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const TAudioCall& call) { return call.op == TAudioOp::ChannelPlay; }));
    }
};

TEST_F(OptionsTest, OpeningShowsTheSettingsAndChangesAndSoundsNothing)
{
    StartOptions(true);
    // Taken before the page opens, so the test needs no assumption about what is stored at the
    // start.
    const std::string stored = StoredOption("SoundVolume");
    // Drops the calls made while the game started, leaving only those caused by opening the page.
    Audio().ClearCalls();
    ShowOptions();
    EXPECT_FALSE(Checked("checkbox_screenmode"));
    EXPECT_TRUE(Checked("checkbox_showhints"));
    EXPECT_EQ(Position("trackbar_soundvolume"), 73);
    EXPECT_EQ(Position("trackbar_musicvolume"), 30);
    EXPECT_EQ(SoundsPlayed(), 0);
    EXPECT_EQ(StoredOption("SoundVolume"), stored);
    // The engine must still have the 73 from the game's params: filling the track bar is not a
    // change by the player.
    EXPECT_EQ(Engine().GetEngineParam("SoundVolume").ToText(), "73");
}

TEST_F(OptionsTest, EachChangeIsStoredAndReachesTheEngineAndTheSoundVolumeIsHeard)
{
    StartOptions(true);
    ShowOptions();
    Audio().ClearCalls();
    // The sound volume's track bar has the focus first.
    Key(VK_RIGHT);
    // One press of Right moves the bar by one, from 73 to 74.
    EXPECT_EQ(StoredOption("SoundVolume"), "74");
    EXPECT_EQ(Engine().GetEngineParam("SoundVolume").ToText(), "74");
    EXPECT_EQ(SoundsPlayed(), 1);
    // Tab takes the focus on to the music bar, where Left turns 30 into 29.
    Key(VK_TAB, u'\t');
    Key(VK_LEFT);
    EXPECT_EQ(StoredOption("MusicVolume"), "29");
    EXPECT_EQ(Engine().GetEngineParam("MusicVolume").ToText(), "29");
    // Only the sound volume is tried out aloud. The count starts afresh after the check above, so
    // 0 covers just the music change.
    EXPECT_EQ(SoundsPlayed(), 0);

    // (10, 165) lies on the screen mode box, placed at y 150, and (10, 115) below on the hints box
    // at y 100.
    Click(10, 165);
    EXPECT_TRUE(Checked("checkbox_screenmode"));
    EXPECT_EQ(StoredOption("FullScreenMode"), "yes");
    EXPECT_EQ(Engine().GetEngineParam("FullScreenMode").ToText(), "yes");
    Click(10, 115);
    EXPECT_EQ(StoredOption("ShowHints"), "no");
    // ShowHints is read back from the game's params, while the volumes and the screen mode are
    // read from the engine.
    EXPECT_EQ(Game().GetParam("ShowHints").ToText(), "no");
    Click(10, 165);
    EXPECT_EQ(StoredOption("FullScreenMode"), "no");
}

TEST_F(OptionsTest, TheScreenModeBoxFollowsAltEnterWhileThePageIsOpen)
{
    StartOptions(true);
    ShowOptions();
    ASSERT_FALSE(Checked("checkbox_screenmode"));
    // Alt+Enter arrives as a character message for Return with the Alt flag in its key data. It
    // goes straight to the game, not through the box, and the frame after it runs before the box
    // is read.
    EXPECT_TRUE(Game().KeyEvent(WM_CHAR, VK_RETURN, kKeyDataAlt));
    Frames(1);
    EXPECT_EQ(Engine().GetEngineParam("FullScreenMode").ToText(), "yes");
    EXPECT_TRUE(Checked("checkbox_screenmode"));
    // The box's own change is no toggle of the player's: nothing is set back.
    EXPECT_EQ(StoredOption("FullScreenMode"), "yes");
    // The click shows that box and mode are in step: from the followed "yes" it must lead to "no".
    // A box left unchecked would have asked for "yes" again.
    Click(10, 165);
    EXPECT_FALSE(Checked("checkbox_screenmode"));
    EXPECT_EQ(Engine().GetEngineParam("FullScreenMode").ToText(), "no");
}

TEST_F(OptionsTest, ASettingTheGameDoesNotKnowHidesItsControl)
{
    StartOptions(false);
    ShowOptions();
    // Only the control of the missing setting is hidden; those whose params exist stay visible.
    EXPECT_FALSE(Widget("GS_Options", "checkbox_showhints")->GetVisible());
    EXPECT_TRUE(Widget("GS_Options", "checkbox_screenmode")->GetVisible());
    EXPECT_TRUE(Widget("GS_Options", "trackbar_musicvolume")->GetVisible());
}

TEST_F(OptionsTest, EscapeAndTheCloseButtonLeaveAndTheHighScoresOpen)
{
    StartOptions(true);
    ShowOptions();
    // (450, 70) hits button_highscores at (400, 50); the later click at (450, 20) hits
    // button_close at (400, 0).
    Click(450, 70);
    EXPECT_EQ(Stack(), (Names{"menu", "GS_Options", "GS_HighScores"}));
    // The high scores must be closed first, so that the options page is on top again when Escape
    // arrives.
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("GS_HighScores"), nullptr));
    Key(VK_ESCAPE, u'\x1b');
    EXPECT_EQ(Stack(), Names{"menu"});
    ShowOptions();
    Click(450, 20);
    EXPECT_EQ(Stack(), Names{"menu"});
}

} // namespace
} // namespace glint::test
