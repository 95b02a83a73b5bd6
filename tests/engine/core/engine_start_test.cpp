// Starting and ending the engine: Initialize, Run and Finalize on the headless platform.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/engine_harness.h"

namespace glint::test {
namespace {

// Takes the engine through its whole life and checks the traces left on the headless window, the
// audio device, the log and the session statistics. WriteGame puts the game description on disk,
// Start initializes the engine and, on success, leaves a loaded game behind a window. Run then
// lasts until the window closes, the game quits or a frame throws, and Finalize lets the game go
// and destroys a window that still exists. A start that fails finalizes itself, so another
// Finalize must not add a second session line.
class EngineStartTest : public EngineTest {};

TEST_F(EngineStartTest, StartLoadsTheGameAndRunUntilClosedEndsWithOneSession)
{
    WriteGame();
    ASSERT_TRUE(Start());
    TTestGame& game = Game();
    EXPECT_EQ(game.initCount, 1);
    EXPECT_EQ(game.engine, static_cast<IEngine*>(m_engine.Get()));
    EXPECT_EQ(game.GetName(), "test");
    EXPECT_EQ(game.marker, "loaded"); // the game loaded itself from the root element
    // Created hidden, titled by the class name, then given its caption.
    EXPECT_EQ(Window().CreateCount(), 1u);
    EXPECT_FALSE(Window().IsShown());
    EXPECT_EQ(Window().Captions(), std::vector<std::string>{"glintmarsh"});
    EXPECT_EQ(Audio().Calls(TAudioOp::Init).size(), 1u);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_app));

    // The run ends by closing the window, which asks the game once. The window is therefore
    // already destroyed when the checks below run, before Finalize.
    RunFrames(150);
    ASSERT_EQ(Window().DisplayModes().size(), 1u);
    EXPECT_EQ(Window().DisplayModes()[0], (TDisplayMode{640, 480, false, 0}));
    EXPECT_EQ(Window().DestroyCount(), 1u);
    EXPECT_EQ(game.closeQueries, 1);
    EXPECT_EQ(Window().FrameCount(), 150u);

    game.AddRef(); // kept to see Done after the engine lets it go
    m_engine->Finalize();
    EXPECT_EQ(game.doneCount, 1);
    EXPECT_EQ(m_engine->GetGame(), nullptr);
    // Gives back the reference taken above. The engine has already let go, so the game must not be
    // touched after this.
    game.Release();
    // The session line counts whole seconds: 150 times 10 ms is 1500 ms, written as 1.
    const std::vector<std::string> lines = SessionLines();
    ASSERT_EQ(lines.size(), 1u);
    // 150 frames of 10 ms each.
    EXPECT_NE(lines[0].find(";event_type=session;duration=1;updateduration=1;frames=150"), std::string::npos)
        << lines[0];
    EXPECT_EQ(Audio().Calls(TAudioOp::Free).size(), 1u);
}

// One way for a start to fail. With windowCreates false the window exists as an object but refuses
// to be created; with platform false there is no factory to make one. The logged text is a part of
// the single fault line expected.
struct FailedStart {
    const char* name;
    const char* rootAttributes; // nullptr: no game description at all
    bool encipher;
    bool windowCreates;
    bool platform;
    const char* logged;
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.name; }

class EngineFailedStartTest : public EngineTest, public testing::WithParamInterface<FailedStart> {};

TEST_P(EngineFailedStartTest, FinalizesItselfAndWritesOneSessionLine)
{
    const FailedStart& c = GetParam();
    if (c.rootAttributes) WriteGame(c.rootAttributes, c.encipher);
    if (!c.platform) SetPlatformWindowFactory({});
    if (c.platform && !c.windowCreates) {
        // Replaces the fixture's factory, so it must set m_window itself for the check further
        // down. That pointer does not own the window; the returned unique_ptr does.
        SetPlatformWindowFactory([this]() -> std::unique_ptr<IPlatformWindow> {
            auto window = std::make_unique<THeadlessWindow>();
            window->SetCreateResult(false);
            m_window = window.get();
            return window;
        });
    }
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_engine->GetGame(), nullptr);
    EXPECT_EQ(SessionLines().size(), 1u);
    // One line where the fault is found, none from the callers on the way up (beside the
    // statistics log's own "session" line).
    std::vector<std::string> faults;
    for (const std::string& line : m_log.Lines())
        if (line.find("event_type=session") == std::string::npos) faults.push_back(line);
    ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
    EXPECT_NE(faults[0].find(c.logged), std::string::npos) << faults[0];
    EXPECT_FALSE(m_log.Contains("root type \"\"")) << "an unreadable file is no game description without a type";
    // Without a platform no window object was made, so there may be nothing to look at. Where
    // there is one, the failed start must not leave it open.
    if (m_window) {
        EXPECT_FALSE(m_window->Exists());
    }
    // The caller does not finalize again; if it did, no second line would be written.
    m_engine->Finalize();
    EXPECT_EQ(SessionLines().size(), 1u);
}

// The rows fail at different stages. "Sound" is a type that can be made but is no game, while
// "NoSuchType" cannot be made. A plain file fails to decipher; "name=" without a value deciphers
// and then fails as XML. The last two have a good description and fail at the window.
INSTANTIATE_TEST_SUITE_P(
    Causes, EngineFailedStartTest,
    testing::Values(FailedStart{"RootIsNotAGame", R"(type="Sound" name="x")", true, true, true, "is not a game"},
                    FailedStart{"UnknownRootType", R"(type="NoSuchType" name="x")", true, true, true, "NoSuchType"},
                    FailedStart{"MissingFile", nullptr, true, true, true,
                                "the game description data\\ini\\glintmarsh.ini is missing"},
                    FailedStart{"NotEnciphered", R"(type="TestGame" name="x")", false, true, true,
                                "the game description data\\ini\\glintmarsh.ini does not decipher"},
                    FailedStart{"NotXml", R"(type="TestGame" name=)", true, true, true,
                                "the game description data\\ini\\glintmarsh.ini is not XML"},
                    FailedStart{"WindowRefused", R"(type="TestGame" name="x")", true, false, true, "window"},
                    FailedStart{"NoPlatform", R"(type="TestGame" name="x")", true, true, false, "window"}),
    [](const testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

TEST_F(EngineStartTest, WithoutAudioTheGameRunsSilent)
{
    // Has to be set before Start, which is when the engine would take up its audio device.
    m_withAudio = false;
    WriteGame();
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_engine->LoadSample("missing.wav", 1, false), kNoAudioHandle);
    RunFrames(3);
    EXPECT_EQ(Window().FrameCount(), 3u);
}

TEST_F(EngineStartTest, AudioThatDoesNotStartStaysOff)
{
    m_audioStarts = false;
    // The file exists, so the missing handle below can only come from the audio being off, not
    // from a file that was not found.
    WriteFile("a.wav", "RIFF");
    WriteGame();
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_engine->LoadSample("a.wav", 1, false), kNoAudioHandle);
    // With audio off, a change of volume is not passed on to the device, which the count of calls
    // below shows.
    m_engine->SetEngineParam("MusicVolume", TVariant("50"));
    EXPECT_EQ(Audio().Calls().size(), 1u); // Init, and nothing after it
}

TEST_F(EngineStartTest, AnExceptionInAFrameEndsRun)
{
    WriteGame();
    ASSERT_TRUE(Start());
    Game().onUpdate = [](TTestGame& game, std::uint32_t) {
        // The pass is entered in elapsed before onUpdate runs, so the fourth one is counted
        // although it throws. Run catches the exception, logs its text and returns normally.
        if (game.elapsed.size() == 4) throw std::runtime_error("broken frame");
    };
    m_engine->Run();
    EXPECT_EQ(Game().elapsed.size(), 4u);
    EXPECT_TRUE(m_log.Contains("broken frame"));
    EXPECT_TRUE(Window().Exists()); // Finalize follows and destroys it
    m_engine->Finalize();
    EXPECT_FALSE(Window().Exists());
    EXPECT_EQ(SessionLines().size(), 1u);
}

TEST_F(EngineStartTest, QuitClosesWithoutAskingTheGame)
{
    WriteGame();
    ASSERT_TRUE(Start());
    // If asked, the game would refuse to close. That Run ends all the same shows that Quit does
    // not put the question.
    Game().closeAnswer = false;
    Game().onUpdate = [](TTestGame& game, std::uint32_t) {
        if (game.elapsed.size() == 2) game.engine->Quit();
    };
    m_engine->Run();
    EXPECT_EQ(Game().closeQueries, 0);
    EXPECT_EQ(Window().DestroyCount(), 1u);
    // The pass that calls Quit is the last one; no further update follows.
    EXPECT_EQ(Game().elapsed.size(), 2u);
}

} // namespace
} // namespace glint::test
