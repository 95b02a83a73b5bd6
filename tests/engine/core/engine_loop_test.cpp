// The frame loop on the headless platform: pacing, drawing only dirty frames, focus,
// minimise, closing, and the window procedure's routing of messages to the game.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/surface/surface.h"
#include "support/engine_harness.h"

namespace glint::test {
namespace {

struct Pacing {
    const char* name;
    std::uint32_t startTicks;
    std::uint32_t work;    // ms each frame takes
    std::uint32_t sleep;   // ms slept before each later frame (0: none)
    std::uint32_t elapsed; // what each later Update sees
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const Pacing& c, std::ostream* out) { *out << c.name; }

class EnginePacingTest : public EngineTest, public testing::WithParamInterface<Pacing> {};

TEST_P(EnginePacingTest, SleepsOnlyForWhatIsLeftOfThePeriod)
{
    const Pacing& c = GetParam();
    m_startTicks = c.startTicks;
    WriteGame();
    ASSERT_TRUE(Start());
    const std::uint32_t work = c.work;
    Game().onUpdate = [this, work](TTestGame&, std::uint32_t) { Window().AdvanceClock(work); };
    RunFrames(6);

    std::vector<std::uint32_t> sleeps{10}; // the first frame waits a whole period
    std::vector<std::uint32_t> elapsed{10};
    for (int i = 0; i < 5; ++i) {
        if (c.sleep > 0) sleeps.push_back(c.sleep);
        elapsed.push_back(c.elapsed);
    }
    EXPECT_EQ(Window().Sleeps(), sleeps);
    EXPECT_EQ(Game().elapsed, elapsed);
}

INSTANTIATE_TEST_SUITE_P(Frames, EnginePacingTest,
                         testing::Values(Pacing{"LateFrameDoesNotSleep", 1000, 15, 0, 15},
                                         Pacing{"ShortFrameSleepsTheRest", 1000, 3, 7, 10},
                                         Pacing{"FullPeriodDoesNotSleep", 1000, 10, 0, 10},
                                         Pacing{"IdleFrameSleepsThePeriod", 1000, 0, 10, 10},
                                         Pacing{"ClockWrapsUnsigned", 0xFFFFFFF0u, 3, 7, 10},
                                         Pacing{"LateFrameAcrossTheWrap", 0xFFFFFFF0u, 15, 0, 15}),
                         [](const testing::TestParamInfo<Pacing>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, DrawsOnlyDirtyFramesAndPresentsEveryFrame)
{
    WriteGame();
    ASSERT_TRUE(Start());
    TTestGame& game = Game();
    game.onUpdate = [](TTestGame& self, std::uint32_t) {
        if (self.elapsed.size() == 3) self.engine->InvalidateRect({10, 10, 20, 20});
    };
    // Each draw covers the whole screen in a colour of its frame; only the dirty area takes it.
    game.onDraw = [](TTestGame& self, ISurface& backBuffer) {
        Ref<TSurface> paint = Create<TSurface>();
        paint->SetSize(640, 480);
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(self.elapsed.size() * 0x10);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) paint->ScanLine(y)[x] = colour;
        backBuffer.DrawSurface(paint.Get(), {0, 0, 640, 480}, {0, 0, 640, 480}, 255, kBlendNormal);
    };
    RunFrames(5);
    // The first frame after the display switch draws everything; then only the dirty frame.
    EXPECT_EQ(game.drawnAt, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(Window().FrameCount(), 5u);
    const THeadlessWindow::TFrame* last = Window().LastFrame();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->At(15, 15) & 0xFFFFFFu, 0x30u);
    EXPECT_EQ(last->At(5, 5) & 0xFFFFFFu, 0x10u);
    EXPECT_EQ(last->At(20, 20) & 0xFFFFFFu, 0x10u);
    EXPECT_EQ(game.endFrames, 5);
}

struct FocusLoss {
    const char* name;
    bool fullScreen;
    std::size_t framesWhileUnfocused;
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const FocusLoss& c, std::ostream* out) { *out << c.name; }

class EngineFocusTest : public EngineTest, public testing::WithParamInterface<FocusLoss> {};

TEST_P(EngineFocusTest, UnfocusedWindowSleepsAPeriodPerPass)
{
    const FocusLoss& c = GetParam();
    WriteGame();
    ASSERT_TRUE(Start());
    if (c.fullScreen) m_engine->SetEngineParam("FullScreenMode", TVariant("yes"));
    m_engine->ApplySettings();
    Game().onUpdate = [this](TTestGame&, std::uint32_t) { Window().AdvanceClock(2); };
    Steps(1);
    ASSERT_EQ(Game().elapsed.size(), 1u);

    Window().PushFocusLoss();
    Steps(1);
    EXPECT_EQ(Game().activations, std::vector<bool>{false});
    EXPECT_EQ(Audio().Calls(TAudioOp::Pause).size(), 1u);
    const std::size_t sleepsBefore = Window().Sleeps().size();
    Steps(5);
    EXPECT_EQ(Window().Sleeps().size(), sleepsBefore + 5);
    EXPECT_EQ(Window().Sleeps().back(), 10u);
    ASSERT_EQ(Game().elapsed.size(), 1 + c.framesWhileUnfocused);
    if (c.framesWhileUnfocused > 0) {
        EXPECT_EQ(Game().elapsed.back(), 12u); // the period plus the frame
    }

    Window().PushFocusGain();
    Steps(2);
    EXPECT_EQ(Game().activations, (std::vector<bool>{false, true}));
    EXPECT_EQ(Audio().Calls(TAudioOp::Start).size(), 1u);
    EXPECT_EQ(Game().elapsed.size(), 2 + c.framesWhileUnfocused);
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineFocusTest,
                         testing::Values(FocusLoss{"WindowedFramesGoOn", false, 5},
                                         FocusLoss{"FullScreenRunsNoFrames", true, 0}),
                         [](const testing::TestParamInfo<FocusLoss>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, MinimisedWindowOnlyWaitsAndTakesNoInput)
{
    StartShown();
    Steps(1);
    Window().PushMinimize();
    Steps(1);
    EXPECT_TRUE(Window().IsMinimized());
    Window().PushKeyPress(VK_A, u'a');
    Window().PushClick(5, 5);
    Steps(5); // the five messages
    EXPECT_TRUE(Game().keys.empty());
    EXPECT_TRUE(Game().mice.empty());
    const std::size_t sleeps = Window().Sleeps().size();
    Steps(3);
    EXPECT_EQ(Window().WaitCount(), 3u);
    EXPECT_EQ(Window().Sleeps().size(), sleeps);
    EXPECT_EQ(Game().elapsed.size(), 1u);

    Window().PushRestore();
    Steps(2);
    EXPECT_FALSE(Window().IsMinimized());
    EXPECT_EQ(Game().elapsed.size(), 2u);
    // The first frame after the pause does not see the paused time.
    EXPECT_EQ(Game().elapsed.back(), 10u);
}

TEST_F(EngineTest, CloseWhileMinimisedClosesWithoutAsking)
{
    StartShown();
    Game().closeAnswer = false;
    Window().PushMinimize();
    Window().PushClose();
    Steps(3); // minimise, close, destroy
    EXPECT_EQ(Game().closeQueries, 0);
    EXPECT_FALSE(Window().Exists());
}

TEST_F(EngineTest, CloseQueryDecidesWhetherTheWindowCloses)
{
    WriteGame();
    ASSERT_TRUE(Start());
    Game().closeAnswer = false;
    Game().onUpdate = [this](TTestGame& game, std::uint32_t) {
        if (game.elapsed.size() == 2) Window().PushClose();
        if (game.elapsed.size() == 4) {
            EXPECT_TRUE(Window().Exists()); // the game said no
            game.closeAnswer = true;
            Window().PushClose();
        }
    };
    m_engine->Run(); // returns once the window is gone
    EXPECT_EQ(Game().closeQueries, 2);
    EXPECT_EQ(Game().elapsed.size(), 4u);
    EXPECT_EQ(Window().DestroyCount(), 1u);
}

TEST_F(EngineTest, TheSessionEndingClosesWithoutAskingAndEndsTheGame)
{
    WriteGame();
    ASSERT_TRUE(Start());
    Game().closeAnswer = false; // a game that would say no to its close button
    Game().onUpdate = [this](TTestGame& game, std::uint32_t) {
        if (game.elapsed.size() == 2) Window().PushMessage({WM_ENDSESSION, 1});
    };
    m_engine->Run(); // returns once the window is gone
    EXPECT_EQ(Game().closeQueries, 0);
    EXPECT_EQ(Game().elapsed.size(), 2u);
    EXPECT_EQ(Window().DestroyCount(), 1u);
}

TEST_F(EngineTest, AltEnterArrivesAsAnAltCharacter)
{
    StartShown();
    Window().PushAltEnter();
    Steps(1);
    EXPECT_EQ(Game().keys, (std::vector<TGameKey>{{WM_CHAR, 13, 0x20000000}}));
    // Alt+F4 is the close command: its default handling asks to close.
    Game().closeAnswer = false;
    Window().PushMessage({WM_SYSCOMMAND, SC_CLOSE});
    Steps(2);
    EXPECT_EQ(Game().closeQueries, 1);
    EXPECT_TRUE(Window().Exists());
}

TEST_F(EngineTest, WindowProcedureRoutesInputToTheGameAndTheRestToTheHook)
{
    StartShown();
    std::vector<std::uint32_t> hooked;
    m_engine->SetMessageHook([&hooked](TMessage& message) { hooked.push_back(message.message); });
    Game().handleInput = false; // unhandled input still gets no default handling
    const std::vector<TMessage> messages = {
        {WM_KEYDOWN, VK_A, kKeyDataRepeatOne},
        {WM_CHAR, 'a', kKeyDataRepeatOne},
        {WM_KEYUP, VK_A, kKeyDataUp},
        {WM_MOUSEMOVE, 0, MakeMouseLParam(20, 30)},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeMouseLParam(-1, 300)}, // captured, left of the window
        {WM_MBUTTONDBLCLK, MK_MBUTTON, MakeMouseLParam(639, 479)},
        {0x020A, 0, 0}, // the wheel is not for the game
        {WM_SETFOCUS},
    };
    for (const TMessage& message : messages) Window().PushMessage(message);
    Steps(static_cast<int>(messages.size()));
    EXPECT_EQ(Game().keys, (std::vector<TGameKey>{{WM_KEYDOWN, VK_A, kKeyDataRepeatOne},
                                                  {WM_CHAR, 'a', kKeyDataRepeatOne},
                                                  {WM_KEYUP, VK_A, kKeyDataUp}}));
    EXPECT_EQ(Game().mice, (std::vector<TGameMouse>{{WM_MOUSEMOVE, {20, 30}, 0},
                                                    {WM_LBUTTONDOWN, {65535, 300}, MK_LBUTTON | MK_SHIFT},
                                                    {WM_MBUTTONDBLCLK, {639, 479}, MK_MBUTTON}}));
    EXPECT_EQ(hooked, (std::vector<std::uint32_t>{0x020A, WM_SETFOCUS}));
    EXPECT_EQ(Game().activations, std::vector<bool>{true});

    // A hook may remove itself while it runs.
    m_engine->SetMessageHook([this, &hooked](TMessage& message) {
        hooked.push_back(message.message);
        m_engine->ClearMessageHook();
    });
    Window().PushMessage({0x020A});
    Window().PushMessage({0x020A});
    Steps(2);
    EXPECT_EQ(hooked.size(), 3u);
}

} // namespace
} // namespace glint::test
