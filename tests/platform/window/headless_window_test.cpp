/*
 * Checks the scripted window that stands in for a real one: its clock, message queue, pointer,
 * frame record and hooks. Tests push input or call the window directly, then drain the queue with
 * TakeAll and compare whole message lists, so a surplus or misplaced message fails as well as a
 * lost one. Most window tests start from the fixture's created window; the clock, script, lifetime
 * and factory tests build their own. The factory test also swaps the process-wide window factory
 * and puts the previous one back.
 */
#include "platform/headless/headless_window.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message_printer.h"
#include "support/log_capture.h"

namespace glint {
namespace {

// Reads until PeekMessage reports an empty queue. Reading removes the messages, so tests also call
// this just to discard what is queued.
std::vector<TMessage> TakeAll(IPlatformWindow& window)
{
    std::vector<TMessage> messages;
    TMessage message;
    while (window.PeekMessage(message)) messages.push_back(message);
    return messages;
}

// GoogleTest builds a new fixture for each test, so queue, counters and clock start afresh. A
// failed Create in SetUp keeps the test body from running.
class HeadlessWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_window.Create("TolvaGameEngineWindow")); }
    THeadlessWindow m_window;
};

TEST(HeadlessClockTest, MovesOnlyWhenSleptOrStepped)
{
    THeadlessWindow window(1000);
    EXPECT_EQ(window.GetTicks(), 1000u);
    EXPECT_EQ(window.GetTicks(), 1000u);
    window.Sleep(7);
    window.Sleep(0);
    window.AdvanceClock(15);
    // 1000 + 7 + 0 + 15. Both sleeps are listed, even the one of zero length, but AdvanceClock
    // moves the time without counting as sleep.
    EXPECT_EQ(window.GetTicks(), 1022u);
    EXPECT_EQ(window.Sleeps(), (std::vector<std::uint32_t>{7, 0}));
    EXPECT_EQ(window.SleptMilliseconds(), 7u);
}

TEST(HeadlessClockTest, WrapsLikeA32BitMillisecondCount)
{
    THeadlessWindow window(0xFFFFFFF0u);
    const std::uint32_t start = window.GetTicks();
    window.Sleep(0x20);
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10. The unsigned difference 0x10 - 0xFFFFFFF0
    // wraps back to 0x20.
    EXPECT_EQ(window.GetTicks(), 0x10u);
    EXPECT_EQ(window.GetTicks() - start, 0x20u); // intervals survive the wrap
}

// One row of the script table: push fills the queue of a new window, and expected is everything
// that must then be in it, in order.
struct ScriptCase {
    const char* name;
    std::function<void(THeadlessWindow&)> push;
    std::vector<TMessage> expected;
};

// GoogleTest picks this up when it prints a parameter, so a failure shows the case name instead of
// the struct's raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class HeadlessScriptTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(HeadlessScriptTest, PushedInputArrivesAsTheSdlWindowWouldSendIt)
{
    THeadlessWindow window;
    ASSERT_TRUE(window.Create("w"));
    GetParam().push(window);
    EXPECT_EQ(TakeAll(window), GetParam().expected);
}

// PushClick and PushDoubleClick take a button index: 0, the default, is left, 1 right and 2
// middle. In a double click the second press arrives as the DBLCLK message in place of a second
// DOWN. A release carries no flag for its own button. The text case holds characters of one, two
// and four UTF-8 bytes; the last, U+1F600, needs two UTF-16 units and so two WM_CHAR messages.
const ScriptCase kScriptCases[] = {
    {"Click", [](THeadlessWindow& w) { w.PushClick(30, 40); },
     {{WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(30, 40)},
      {WM_LBUTTONUP, 0, MakeMouseLParam(30, 40)}}},
    {"RightClick", [](THeadlessWindow& w) { w.PushClick(1, 2, 1); },
     {{WM_RBUTTONDOWN, MK_RBUTTON, MakeMouseLParam(1, 2)},
      {WM_RBUTTONUP, 0, MakeMouseLParam(1, 2)}}},
    {"DoubleClick", [](THeadlessWindow& w) { w.PushDoubleClick(3, 4, 2); },
     {{WM_MBUTTONDOWN, MK_MBUTTON, MakeMouseLParam(3, 4)},
      {WM_MBUTTONUP, 0, MakeMouseLParam(3, 4)},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, MakeMouseLParam(3, 4)},
      {WM_MBUTTONUP, 0, MakeMouseLParam(3, 4)}}},
    {"Move", [](THeadlessWindow& w) { w.PushMouseMove(-5, 6, MK_LBUTTON); },
     {{WM_MOUSEMOVE, MK_LBUTTON, MakeMouseLParam(-5, 6)}}},
    {"KeyPressWithCharacter", [](THeadlessWindow& w) { w.PushKeyPress(VK_RETURN, u'\r'); },
     {{WM_KEYDOWN, VK_RETURN, kKeyDataRepeatOne},
      {WM_CHAR, 13, kKeyDataRepeatOne},
      {WM_KEYUP, VK_RETURN, kKeyDataUp}}},
    {"KeyPressWithoutCharacter", [](THeadlessWindow& w) { w.PushKeyPress(VK_LEFT); },
     {{WM_KEYDOWN, VK_LEFT, kKeyDataRepeatOne}, {WM_KEYUP, VK_LEFT, kKeyDataUp}}},
    {"TextAsUtf16Units", [](THeadlessWindow& w) { w.PushText("a\xC3\xA9\xF0\x9F\x98\x80"); },
     {{WM_CHAR, 'a', kKeyDataRepeatOne},
      {WM_CHAR, 0xE9, kKeyDataRepeatOne},
      {WM_CHAR, 0xD83D, kKeyDataRepeatOne},
      {WM_CHAR, 0xDE00, kKeyDataRepeatOne}}},
    {"AltEnter", [](THeadlessWindow& w) { w.PushAltEnter(); }, {{WM_SYSCOMMAND, SC_KEYMENU, 13}}},
    {"FocusMinimiseRestoreClose",
     [](THeadlessWindow& w) {
         w.PushFocusLoss();
         w.PushFocusGain();
         w.PushMinimize();
         w.PushRestore();
         w.PushClose();
     },
     {{WM_KILLFOCUS}, {WM_SETFOCUS}, {WM_SYSCOMMAND, SC_MINIMIZE}, {WM_SYSCOMMAND, SC_RESTORE},
      {WM_CLOSE}}},
    {"PushedAndPostedKeepTheirOrder",
     [](THeadlessWindow& w) {
         // Pushed and posted messages share one queue; with separate queues the WM_CLOSE could not
         // come out between the two focus messages.
         w.PushFocusLoss();
         w.PostMessage({WM_CLOSE});
         w.PushFocusGain();
     },
     {{WM_KILLFOCUS}, {WM_CLOSE}, {WM_SETFOCUS}}},
};
// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Helpers, HeadlessScriptTest, testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessWindowTest, PushedMouseInputMovesThePointer)
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The pointer moves at the push itself: no message is read before GetCursorPos is asked.
    m_window.PushClick(120, 77);
    ASSERT_TRUE(m_window.GetCursorPos(x, y));
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 77);
    m_window.PushMouseMove(-3, 9);
    ASSERT_TRUE(m_window.GetCursorPos(x, y));
    // The position keeps its sign here, unlike the packed mouse parameter, which holds 16-bit
    // words.
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 9);
}

// The engine's way out: the close destroys the window, WM_DESTROY comes next (before anything
// posted earlier), the engine posts WM_QUIT on it, and a second close finds no window.
TEST_F(HeadlessWindowTest, DefaultCloseDestroysAndDeliversDestroyFirst)
{
    // The focus loss is queued behind the close, so that something older is waiting when the
    // window is destroyed.
    m_window.PushClose();
    m_window.PushFocusLoss();
    TMessage message;
    ASSERT_TRUE(m_window.PeekMessage(message));
    ASSERT_EQ(message.message, WM_CLOSE);
    m_window.PostMessage({WM_CLOSE}); // what Quit posts
    // Reading WM_CLOSE does not close anything; the window goes only when the message is handed to
    // DefaultHandling.
    EXPECT_EQ(m_window.DefaultHandling(message), 0);
    EXPECT_FALSE(m_window.Exists());

    ASSERT_TRUE(m_window.PeekMessage(message));
    EXPECT_EQ(message.message, WM_DESTROY);
    m_window.PostMessage({WM_QUIT});
    std::vector<TMessage> rest = TakeAll(m_window);
    // WM_DESTROY overtook the two messages already waiting, while WM_QUIT, posted normally, went
    // to the end.
    EXPECT_EQ(rest, (std::vector<TMessage>{{WM_KILLFOCUS}, {WM_CLOSE}, {WM_QUIT}}));
    m_window.DefaultHandling({WM_CLOSE});
    EXPECT_TRUE(TakeAll(m_window).empty()); // no second WM_DESTROY
    EXPECT_EQ(m_window.DestroyCount(), 1u);
}

TEST_F(HeadlessWindowTest, SystemCommandsGetTheirDefaultHandling)
{
    // Queued first to show that the WM_CLOSE made by the system command is delivered ahead of it.
    // It stays in the queue until the last check of the test.
    m_window.PostMessage({WM_SETFOCUS});
    m_window.DefaultHandling({WM_SYSCOMMAND, SC_CLOSE | 0x3}); // low bits are not the command
    TMessage message;
    ASSERT_TRUE(m_window.PeekMessage(message));
    EXPECT_EQ(message, (TMessage{WM_CLOSE}));
    EXPECT_TRUE(m_window.Exists()); // only asked to close

    m_window.DefaultHandling({WM_SYSCOMMAND, SC_MINIMIZE});
    // Minimising a minimised window changes nothing, so the count stays at 1.
    m_window.DefaultHandling({WM_SYSCOMMAND, SC_MINIMIZE});
    EXPECT_TRUE(m_window.IsMinimized());
    EXPECT_EQ(m_window.MinimizeCount(), 1u);
    m_window.DefaultHandling({WM_SYSCOMMAND, SC_RESTORE});
    EXPECT_FALSE(m_window.IsMinimized());

    // None of these has a default effect: each returns 0 and queues nothing. Even WM_DESTROY
    // leaves the window in place, because it reports a destruction and does not cause one.
    for (const TMessage& ignored : {TMessage{WM_SYSCOMMAND, SC_KEYMENU, 13}, TMessage{WM_SETFOCUS},
                                    TMessage{WM_KEYDOWN, VK_A}, TMessage{WM_DESTROY}})
        EXPECT_EQ(m_window.DefaultHandling(ignored), 0);
    EXPECT_TRUE(m_window.Exists());
    EXPECT_EQ(TakeAll(m_window), (std::vector<TMessage>{{WM_SETFOCUS}}));
}

TEST_F(HeadlessWindowTest, PresentedFramesAreCopiedRowByRow)
{
    // 3 x 2 pixels in rows of 5 (padding must not reach the copy).
    std::vector<std::uint32_t> buffer = {1, 2, 3, 0xDEAD, 0xDEAD, 4, 5, 6, 0xDEAD, 0xDEAD};
    // Present stamps the frame with the window's clock, so the time is fixed before the call.
    m_window.SetTicks(500);
    // The stride is in bytes, not pixels: five pixels of 4 bytes make 20, of which the first 12
    // are copied per row.
    ASSERT_TRUE(m_window.Present(buffer.data(), 3, 2, 5 * 4));
    buffer[0] = 99; // the frame is a copy
    ASSERT_NE(m_window.LastFrame(), nullptr);
    const THeadlessWindow::TFrame& frame = *m_window.LastFrame();
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    // Column 2 of row 1 is element 1 * 3 + 2 = 5 of the packed copy.
    EXPECT_EQ(frame.At(2, 1), 6u);
    EXPECT_EQ(frame.time, 500u);
    EXPECT_EQ(m_window.FrameCount(), 1u);
}

TEST_F(HeadlessWindowTest, OnlyTheLastFewFramesAreKept)
{
    m_window.KeepFrames(2);
    // The address of the loop variable will do as a one-pixel image, since each frame is copied
    // during the call.
    for (std::uint32_t i = 1; i <= 5; ++i) ASSERT_TRUE(m_window.Present(&i, 1, 1, 4));
    EXPECT_EQ(m_window.FrameCount(), 5u);
    ASSERT_EQ(m_window.Frames().size(), 2u);
    // Frames are kept oldest first: after five frames with a limit of 2, those holding 4 and 5
    // remain. FrameCount still counts the dropped ones.
    EXPECT_EQ(m_window.Frames()[0].pixels[0], 4u);
    EXPECT_EQ(m_window.Frames()[1].pixels[0], 5u);
    // A limit of zero takes effect at once on the frames already held. Later frames are still
    // accepted and counted, just not stored.
    m_window.KeepFrames(0);
    EXPECT_TRUE(m_window.Frames().empty());
    std::uint32_t pixel = 0;
    EXPECT_TRUE(m_window.Present(&pixel, 1, 1, 4));
    EXPECT_EQ(m_window.FrameCount(), 6u);
}

TEST_F(HeadlessWindowTest, InvalidFramesAreRefused)
{
    std::vector<std::uint32_t> buffer(16);
    struct Case {
        const std::uint32_t* pixels;
        std::int32_t width, height, stride;
    };
    // Each row breaks one rule: no pixels, zero width, negative height, a stride below the 8 bytes
    // a row needs, a stride that is no multiple of 4, and a width above the limit. The last has
    // the right stride for its width, so only the width can refuse it. It must be refused before
    // any copying, as the buffer holds just 16 pixels.
    const Case cases[] = {
        {nullptr, 2, 2, 8},      {buffer.data(), 0, 2, 8},   {buffer.data(), 2, -1, 8},
        {buffer.data(), 2, 2, 4}, {buffer.data(), 2, 2, 10}, {buffer.data(), 20000, 1, 80000},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(m_window.Present(c.pixels, c.width, c.height, c.stride))
            << c.width << "x" << c.height << " stride " << c.stride;
    EXPECT_EQ(m_window.FrameCount(), 0u);
}

TEST_F(HeadlessWindowTest, DisplayModesOutsideTheSaneRangeAreRefused)
{
    test::TLogCapture log;
    EXPECT_TRUE(m_window.SetDisplayMode({800, 600, true, 16}));
    // Zero, negative and one past the largest side. Each refusal writes one log line and leaves
    // the list of modes untouched, hence three lines and one recorded mode.
    for (const TDisplayMode& bad : {TDisplayMode{0, 480}, TDisplayMode{640, -480},
                                    TDisplayMode{kMaxDisplaySide + 1, 480}})
        EXPECT_FALSE(m_window.SetDisplayMode(bad));
    EXPECT_EQ(m_window.DisplayModes(), (std::vector<TDisplayMode>{{800, 600, true, 16}}));
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("refused display size 640x-480"));
}

TEST_F(HeadlessWindowTest, MalformedCaptionClearsTheTitle)
{
    test::TLogCapture log;
    m_window.SetCaption("glintmarsh \xE2\x80\x93 Level 1");
    EXPECT_EQ(m_window.Title(), "glintmarsh \xE2\x80\x93 Level 1");
    // 0xC3 opens a two-byte UTF-8 sequence that never ends. The whole title is emptied; neither
    // the readable part nor the previous title stays.
    m_window.SetCaption("bad \xC3");
    EXPECT_EQ(m_window.Title(), "");
    EXPECT_TRUE(log.Contains("caption"));
}

TEST(HeadlessWindowLifetimeTest, NothingHappensWithoutAWindow)
{
    THeadlessWindow window;
    std::uint32_t pixel = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_FALSE(window.Present(&pixel, 1, 1, 4));
    EXPECT_FALSE(window.SetDisplayMode({640, 480}));
    EXPECT_FALSE(window.GetCursorPos(x, y));
    // Calls made before Create leave no trace: the caption is not recorded, Show is not remembered
    // for later, and Destroy queues no WM_DESTROY.
    window.SetCaption("x");
    window.Show();
    window.Minimize();
    window.Destroy();
    EXPECT_TRUE(window.Captions().empty());
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(window.MinimizeCount(), 0u);
    EXPECT_EQ(window.QueuedMessages(), 0u);

    // A failed Create does not spoil the object; the next attempt on it succeeds.
    window.SetCreateResult(false);
    EXPECT_FALSE(window.Create("w"));
    window.SetCreateResult(true);
    EXPECT_TRUE(window.Create("w"));
    EXPECT_FALSE(window.IsShown()); // created hidden
    window.Show();
    EXPECT_TRUE(window.IsShown());
}

TEST_F(HeadlessWindowTest, WaitRunsTheHookOnlyWhenNothingIsQueued)
{
    int calls = 0;
    m_window.SetWaitHook([&](THeadlessWindow& w) {
        ++calls;
        // The hook supplies the message that the wait is for, as user input would.
        w.PushRestore();
    });
    m_window.PushFocusGain();
    m_window.WaitMessage(); // a message waits: no hook
    EXPECT_EQ(calls, 0);
    // Empties the queue, so that the second wait finds nothing and has to run the hook.
    TakeAll(m_window);
    m_window.WaitMessage();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TakeAll(m_window), (std::vector<TMessage>{{WM_SYSCOMMAND, SC_RESTORE}}));
    // Both waits count, with or without the hook.
    EXPECT_EQ(m_window.WaitCount(), 2u);
}

TEST_F(HeadlessWindowTest, PresentHookCanScriptTheNextInput)
{
    m_window.SetPresentHook([](THeadlessWindow& w) {
        // The hook runs after the frame has been counted, so it sees 2 during the second Present
        // and the close is queued before that call returns.
        if (w.FrameCount() == 2) w.PushClose();
    });
    std::uint32_t pixel = 0;
    m_window.Present(&pixel, 1, 1, 4);
    EXPECT_EQ(m_window.QueuedMessages(), 0u);
    m_window.Present(&pixel, 1, 1, 4);
    EXPECT_EQ(TakeAll(m_window), (std::vector<TMessage>{{WM_CLOSE}}));
}

TEST(PlatformWindowFactoryTest, MakesWindowsFromTheInstalledFactory)
{
    THeadlessWindow* made = nullptr;
    // The factory keeps only a raw pointer for the comparison; ownership passes to the caller of
    // CreatePlatformWindow. The returned previous factory is needed at the end, because the
    // setting outlives this test.
    const PlatformWindowFactory previous = SetPlatformWindowFactory([&] {
        auto window = std::make_unique<THeadlessWindow>(42);
        made = window.get();
        return window;
    });
    std::unique_ptr<IPlatformWindow> window = CreatePlatformWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window.get(), made);
    EXPECT_EQ(window->GetTicks(), 42u);
    EXPECT_FALSE(window->Exists()); // the object only; the engine creates the window

    // With no factory installed the result is a null pointer, which callers have to expect.
    SetPlatformWindowFactory(nullptr);
    EXPECT_EQ(CreatePlatformWindow(), nullptr);
    SetPlatformWindowFactory(previous);
}

} // namespace
} // namespace glint
