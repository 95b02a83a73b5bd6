// The engine on the SDL window. The smoke test runs on SDL's offscreen video driver (set by
// the test environment) and skips where SDL cannot start video. The display driver runs only
// when GLINT_ENGINE_DRIVER_SECONDS asks for it, on whatever display and audio driver the
// environment names (for a look at a real window, or the disk audio driver's output).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/sound_cues.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"
#include "support/engine_harness.h"

namespace glint::test {
namespace {

// A solid rectangle drawn through the back buffer's dirty region.
void FillRect(ISurface& target, const TRect& rect, uint32_t colour)
{
    Ref<TSurface> paint = Create<TSurface>();
    const int width = static_cast<int>(rect.Width());
    const int height = static_cast<int>(rect.Height());
    paint->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) paint->ScanLine(y)[x] = 0xFF000000u | colour;
    target.DrawSurface(paint.Get(), {0, 0, width, height}, rect, 255, kBlendNormal);
}

class EngineSdlTest : public EngineTest {
protected:
    EngineSdlTest()
    {
        SetPlatformWindowFactory(CreateSdlWindow);
        m_withAudio = false;
    }
    bool StartOrSkip()
    {
        WriteGame();
        return Start();
    }
    TSdlWindow& SdlWindow() { return dynamic_cast<TSdlWindow&>(*m_engine->GetWindowHandle()); }
};

class EngineSdlSmokeTest : public EngineSdlTest {
protected:
    EngineSdlSmokeTest()
    {
        // NOTE: the software renderer: the offscreen driver's GL surface keeps the size the
        // window was made with, so reading the frame back would be wrong.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    ~EngineSdlSmokeTest() override
    {
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
};

TEST_F(EngineSdlSmokeTest, WindowShowsThePresentedBackBuffer)
{
    if (!StartOrSkip()) GTEST_SKIP() << "SDL cannot start video here";
    std::vector<std::uint32_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Game().onDraw = [](TTestGame&, ISurface& backBuffer) { FillRect(backBuffer, {100, 100, 200, 150}, 0xFF3366); };
    Game().onUpdate = [&](TTestGame& game, std::uint32_t) {
        if (game.elapsed.size() == 3) {
            EXPECT_TRUE(SdlWindow().ReadFrame(pixels, width, height));
            game.engine->Quit();
        }
    };
    m_engine->Run();
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    EXPECT_EQ(pixels[120 * 640 + 150] & 0xFFFFFFu, 0xFF3366u);
    EXPECT_EQ(pixels[99 * 640 + 150] & 0xFFFFFFu, 0u);
    EXPECT_EQ(pixels[120 * 640 + 200] & 0xFFFFFFu, 0u);
}

// For example, under Xvfb with the disk audio driver:
//   GLINT_ENGINE_DRIVER_SECONDS=5 DISPLAY=:99 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk
//   tests/test_engine_core --gtest_filter='EngineSdlTest.Driver*'
TEST_F(EngineSdlTest, DriverRunsAGameThatDrawsAndPlays)
{
    const char* seconds = std::getenv("GLINT_ENGINE_DRIVER_SECONDS");
    if (!seconds) GTEST_SKIP() << "GLINT_ENGINE_DRIVER_SECONDS is not set";
    const std::size_t frames = static_cast<std::size_t>(std::max(1, std::atoi(seconds))) * 100;
    SetAudioDeviceFactory(CreateSdlAudioDevice);
    const std::filesystem::path source = GLINT_SOURCE_DIR;
    std::filesystem::create_directories(m_app / "data");
    std::filesystem::copy_file(source / "data/sounds/buttonclick.wav", m_app / "data/click.wav");
    std::filesystem::copy_file(source / "data/music/game1.xm", m_app / "data/game1.xm");
    ASSERT_TRUE(StartOrSkip());
    m_engine->SetEngineParam("ScreenWidth", TVariant("800"));
    m_engine->SetEngineParam("ScreenHeight", TVariant("600"));
    m_engine->SetEngineParam("ApplicationCaption", TVariant("glintmarsh engine driver"));
    m_engine->SetEngineParam("MusicVolume", TVariant("60"));
    m_engine->SetEngineParam("SoundVolume", TVariant("100"));
    Ref<IHierStorage> list = ParseStorage(
        R"(<resources><content><resource name="click" type="SoundResource" file="data\click.wav"/>)"
        R"(<resource name="song" type="MusicResource" file="data\game1.xm"/></content></resources>)");
    m_engine->LoadResources(list.Get(), "driver", false);
    Ref<TMusic> song = Create<TMusic>();
    song->SetProperty("resourcename", TVariant("song"));
    Ref<TSound> click = Create<TSound>();
    Ref<IHierStorage> cue = ParseStorage(R"(<sound resourcename="click"/>)");
    click->Load(cue.Get());

    std::int32_t width = 0;
    std::int32_t height = 0;
    int played = 0;
    Game().onDraw = [](TTestGame& game, ISurface& backBuffer) {
        FillRect(backBuffer, {0, 0, 800, 600}, 0x203040);
        FillRect(backBuffer, {40, 40, 360, 280}, 0xE04030);
        FillRect(backBuffer, {440, 40, 760, 280}, 0x30B050);
        FillRect(backBuffer, {40, 320, 760, 560}, 0x3060E0);
        // A bar that grows: the frames go on.
        const int grown = static_cast<int>(game.elapsed.size() % 700);
        FillRect(backBuffer, {50, 500, 50 + grown, 540}, 0xF0F0F0);
    };
    Game().onUpdate = [&](TTestGame& game, std::uint32_t) {
        const std::size_t n = game.elapsed.size();
        if (n == 1 && game.engine->PlayMusic(song.Get()) != kNoAudioHandle) ++played;
        if (n % 50 == 0 && game.engine->PlaySound(click.Get()) != kNoAudioHandle) ++played;
        game.engine->InvalidateRect({0, 0, 800, 600});
        if (n == frames) {
            std::vector<std::uint32_t> pixels;
            EXPECT_TRUE(SdlWindow().ReadFrame(pixels, width, height));
            game.engine->Quit();
        }
    };
    m_engine->Run();
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    std::printf("driver: %zu frames, %d cues played, window %d x %d\n", Game().elapsed.size(), played, width, height);
}

} // namespace
} // namespace glint::test
