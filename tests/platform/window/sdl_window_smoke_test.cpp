// The SDL window on a real SDL video driver (the test environment sets the offscreen one).
// Every test here skips where SDL cannot start video: filter "SdlWindowSmokeTest.*" out to
// leave them aside.
#include "platform/sdl/sdl_window.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "message_printer.h"
#include "support/log_capture.h"

namespace glint {
namespace {

class SdlWindowSmokeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // NOTE: the software renderer on a plain window surface, not the GL driver SDL would
        // pick for either: the offscreen driver's GL surface keeps the size the window was
        // made with (so reading back a resized window would be wrong), and the GL driver
        // leaks at exit, which the sanitizer build reports.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        test::TLogCapture log;
        const bool created = m_window.Create("TolvaGameEngineWindow");
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (!created)
            GTEST_SKIP() << "SDL cannot start video here: "
                         << (log.Lines().empty() ? std::string("?") : log.Lines().front());
    }

    std::vector<TMessage> TakeAll()
    {
        std::vector<TMessage> messages;
        TMessage message;
        while (m_window.PeekMessage(message)) messages.push_back(message);
        return messages;
    }

    // A press at a point of the window (window pixels), as the video driver would report it.
    void PushLeftPress(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(m_window.GetSdlWindow());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    TSdlWindow m_window;
};

// A frame whose every pixel differs, in rows with padding and a junk alpha byte.
std::vector<std::uint32_t> Pattern(int width, int height, int stride)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride * height), 0x12345678u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * stride + x)] =
                0x5A000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                static_cast<std::uint32_t>(y * 5) << 8 | static_cast<std::uint32_t>((x + y) & 0xFF);
    return pixels;
}

TEST_F(SdlWindowSmokeTest, PresentedFrameReadsBackPixelForPixel)
{
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    constexpr int kStride = 70;
    m_window.SetCaption("glintmarsh \xE2\x80\x93 smoke");
    ASSERT_TRUE(m_window.SetDisplayMode({kWidth, kHeight, false}));
    m_window.Show();
    const std::vector<std::uint32_t> frame = Pattern(kWidth, kHeight, kStride);
    ASSERT_TRUE(m_window.Present(frame.data(), kWidth, kHeight, kStride * 4));

    std::vector<std::uint32_t> shown;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(m_window.ReadFrame(shown, width, height));
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((shown[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFFu) !=
                (frame[static_cast<std::size_t>(y * kStride + x)] & 0xFFFFFFu))
                ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_STREQ(SDL_GetWindowTitle(m_window.GetSdlWindow()), "glintmarsh \xE2\x80\x93 smoke");
}

// A frame equal to the one shown is not shown again; every change still shows, down to one
// pixel on the last row of a strided frame.
TEST_F(SdlWindowSmokeTest, RepeatedFramesLeaveTheWindowShowingTheLatest)
{
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    constexpr int kStride = 20;
    ASSERT_TRUE(m_window.SetDisplayMode({kWidth, kHeight, false}));
    m_window.Show();
    const std::vector<std::uint32_t> first = Pattern(kWidth, kHeight, kStride);
    std::vector<std::uint32_t> second = first;
    second[static_cast<std::size_t>((kHeight - 1) * kStride + kWidth - 1)] ^= 0x00FFFFFFu;
    const auto corner = [&] {
        std::vector<std::uint32_t> shown;
        std::int32_t width = 0;
        std::int32_t height = 0;
        EXPECT_TRUE(m_window.ReadFrame(shown, width, height));
        return shown.empty() ? 0u : shown.back() & 0xFFFFFFu;
    };
    const std::uint32_t firstCorner = first[static_cast<std::size_t>((kHeight - 1) * kStride + kWidth - 1)] & 0xFFFFFFu;
    const std::uint32_t secondCorner = second[static_cast<std::size_t>((kHeight - 1) * kStride + kWidth - 1)] & 0xFFFFFFu;
    const std::vector<std::uint32_t>* const order[] = {&first, &first, &second, &second, &first};
    for (const std::vector<std::uint32_t>* frame : order) {
        ASSERT_TRUE(m_window.Present(frame->data(), kWidth, kHeight, kStride * 4));
        EXPECT_EQ(corner(), frame == &first ? firstCorner : secondCorner);
    }
    // The padding past each row's end is not part of the frame.
    std::vector<std::uint32_t> padded = first;
    padded[static_cast<std::size_t>(kWidth)] ^= 0x00FFFFFFu;
    ASSERT_TRUE(m_window.Present(padded.data(), kWidth, kHeight, kStride * 4));
    EXPECT_EQ(corner(), firstCorner);
}

// The X11 driver shows a title beyond ASCII only under a UTF-8 character locale.
TEST_F(SdlWindowSmokeTest, WindowRunsUnderAUtf8CharacterLocale)
{
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(numeric, nullptr);
    EXPECT_STREQ(numeric, "C"); // numbers keep their forms
}

TEST_F(SdlWindowSmokeTest, FrameOfAnotherSizeIsScaledToTheLogicalSize)
{
    ASSERT_TRUE(m_window.SetDisplayMode({40, 20, false}));
    const std::vector<std::uint32_t> small = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu};
    ASSERT_TRUE(m_window.Present(small.data(), 2, 2, 8));
    std::vector<std::uint32_t> shown;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(m_window.ReadFrame(shown, width, height));
    ASSERT_EQ(width, 40);
    ASSERT_EQ(height, 20);
    EXPECT_EQ(shown[0] & 0xFFFFFFu, 0xFF0000u);                  // top left quarter
    EXPECT_EQ(shown[39] & 0xFFFFFFu, 0x00FF00u);                 // top right
    EXPECT_EQ(shown[19 * 40] & 0xFFFFFFu, 0x0000FFu);            // bottom left
    EXPECT_EQ(shown[19 * 40 + 39] & 0xFFFFFFu, 0xFFFFFFu);       // bottom right
}

TEST_F(SdlWindowSmokeTest, PointerEventsArriveInLogicalCoordinates)
{
    ASSERT_TRUE(m_window.SetDisplayMode({64, 48, false}));
    m_window.Show();
    // Double the window while the logical size stays 64 x 48: points halve.
    SDL_Window* window = m_window.GetSdlWindow();
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_SetWindowSize(window, 128, 96);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth != 128 || windowHeight != 96) GTEST_SKIP() << "the driver keeps the size";
    TakeAll();

    PushLeftPress(100, 60);
    EXPECT_EQ(TakeAll(),
              (std::vector<TMessage>{{WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(50, 30)}}));

    m_window.SetCursorPos(10, 21);
    TakeAll();
    std::int32_t x = 0;
    std::int32_t y = 0;
    ASSERT_TRUE(m_window.GetCursorPos(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 21);
}

TEST_F(SdlWindowSmokeTest, PostedMessagesAndTheDestroyArriveInOrder)
{
    TakeAll(); // whatever the driver reported about the new window
    m_window.PostMessage({WM_SYSCOMMAND, SC_MINIMIZE});
    TMessage message;
    ASSERT_TRUE(m_window.PeekMessage(message));
    EXPECT_EQ(message, (TMessage{WM_SYSCOMMAND, SC_MINIMIZE}));
    m_window.DefaultHandling({WM_CLOSE});
    EXPECT_FALSE(m_window.Exists());
    ASSERT_TRUE(m_window.PeekMessage(message));
    EXPECT_EQ(message.message, WM_DESTROY);
}

TEST_F(SdlWindowSmokeTest, ClockCountsMillisecondsAcrossASleep)
{
    const std::uint32_t before = m_window.GetTicks();
    m_window.Sleep(15);
    const std::uint32_t slept = m_window.GetTicks() - before;
    EXPECT_GE(slept, 15u);
    EXPECT_LT(slept, 5000u);
}

TEST_F(SdlWindowSmokeTest, WindowIsCentredFirstAndComesBackWhereItStood)
{
    SDL_Window* window = m_window.GetSdlWindow();
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_TRUE(m_window.SetDisplayMode({64, 48, false}));
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    EXPECT_EQ(left, (desktop.w - 64) / 2);
    EXPECT_EQ(top, (desktop.h - 48) / 2);

    SDL_SetWindowPosition(window, 10, 20); // the player moves it
    ASSERT_TRUE(m_window.SetDisplayMode({64, 48, true}));
    ASSERT_TRUE(m_window.SetDisplayMode({80, 60, false}));
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
}

// Full screen is the desktop's size; the logical picture is scaled into it with its aspect
// kept, and both the picture and the pointer stay logical.
TEST_F(SdlWindowSmokeTest, FullScreenScalesTheLogicalPictureAndPointer)
{
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    if (desktop.w <= desktop.h) GTEST_SKIP() << "expects a landscape desktop";
    ASSERT_TRUE(m_window.SetDisplayMode({64, 64, true}));
    const int scale = desktop.h / 64; // exact for the usual 768, 1080 ... heights
    if (desktop.h % 64 != 0) GTEST_SKIP() << "expects a desktop height divisible by 64";
    const int barWidth = (desktop.w - 64 * scale) / 2;
    m_window.Show();
    TakeAll(); // the renderer learns the new window size from the window's events
    PushLeftPress(barWidth + 10 * scale + scale / 2, 20 * scale + scale / 2);
    EXPECT_EQ(TakeAll(),
              (std::vector<TMessage>{{WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(10, 20)}}));

    const std::vector<std::uint32_t> frame(64 * 64, 0xFFC0FFEEu);
    ASSERT_TRUE(m_window.Present(frame.data(), 64, 64, 64 * 4));
    std::vector<std::uint32_t> shown;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(m_window.ReadFrame(shown, width, height));
    ASSERT_EQ(width, desktop.w);
    ASSERT_EQ(height, desktop.h);
    const auto at = [&](int x, int y) {
        return shown[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu;
    };
    EXPECT_EQ(at(0, 0), 0u);                             // the bar beside the picture is black
    EXPECT_EQ(at(barWidth - 1, height / 2), 0u);
    EXPECT_EQ(at(barWidth, 0), 0xC0FFEEu);               // the picture begins after it
    EXPECT_EQ(at(width - barWidth - 1, height - 1), 0xC0FFEEu);
}

TEST(SdlWindowTest, CreateFailsCleanlyWithoutAVideoDriver)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "glintmarsh-no-such-driver", 1);
    test::TLogCapture log;
    TSdlWindow window;
    const bool created = window.Create("w");
    if (driver) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
    ASSERT_FALSE(created);
    EXPECT_TRUE(log.Contains("cannot start the SDL video subsystem"));
    std::uint32_t pixel = 0;
    EXPECT_FALSE(window.Exists());
    EXPECT_FALSE(window.SetDisplayMode({640, 480}));
    EXPECT_FALSE(window.Present(&pixel, 1, 1, 4));
    TMessage message;
    EXPECT_FALSE(window.PeekMessage(message));
    window.Destroy(); // nothing to destroy: no WM_DESTROY
    EXPECT_FALSE(window.PeekMessage(message));
}

} // namespace
} // namespace glint
