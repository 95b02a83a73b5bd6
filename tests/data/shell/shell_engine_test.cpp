// The shell's screens of the game description on the real engine: a dialog shown over the main
// menu leaves the menu drawn beside it (the dialog is smaller than the screen), grows in and
// fades out through its effects; the menu plays its music; the options' track bars change the
// volumes the player hears at once.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/resource.h"
#include "widgets/core/window.h"
#include "game/core/game.h"
#include "shell_pictures.h"
#include "support/engine_harness.h"

namespace glint::test {
namespace {

const std::filesystem::path kImages = std::filesystem::path(GLINT_GAME_DIR) / "data" / "images";

class ShellEngineTest : public EngineTest {
protected:
    ShellEngineTest() : EngineTest(GLINT_GAME_DIR) {}
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Engine().ApplySettings();
        game = dynamic_cast<TGame*>(Engine().GetGame());
        ASSERT_TRUE(game);
        // The logos, then the loading behind the splash.
        for (int i = 0; i < 5000 && (game->IsLoading() || !OnStack("GS_MainMenu")); ++i) Engine().IdleStep();
        ASSERT_FALSE(game->IsLoading());
        ASSERT_TRUE(OnStack("GS_MainMenu"));
        Frames(60); // the menu's show effect
    }
    void Frames(int count)
    {
        const std::uint64_t target = Window().FrameCount() + static_cast<std::uint64_t>(count);
        while (Window().FrameCount() < target) Engine().IdleStep();
    }
    // The last presented frame as a surface.
    Ref<TSurface> Frame()
    {
        const THeadlessWindow::TFrame* frame = Window().LastFrame();
        Ref<TSurface> surface = Create<TSurface>();
        surface->SetSize(frame->width, frame->height);
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x) surface->ScanLine(y)[x] = frame->At(x, y);
        return surface;
    }
    bool OnStack(std::string_view name) { return game->GetScreenStack()->Contains(name); }
    Ref<IWidget> Widget(std::string_view screen, std::string_view path)
    {
        Ref<IGameScreenSlave> shown = game->GetGameScreens()->GetScreen(TVariant(screen));
        IWindow* window = shown ? shown->GetWindow() : nullptr;
        return window ? window->FindWidget(path) : nullptr;
    }

    TGame* game = nullptr;
};

TEST_F(ShellEngineTest, TheQuitQuestionShowsOverTheMenuAndGoesAgain)
{
    Ref<TSurface> background = DecodePicture(kImages / "bg_menu.jpg");
    Ref<TSurface> panel = DecodePicture(kImages / "panel_small.png");
    ASSERT_TRUE(background && panel);
    // Beside the dialog the menu is drawn on; the panel's rim at its sides, where no text lies.
    const TRect beside{0, 240, 160, 600};
    const TRect rim{24, 22, 44, 242};

    ASSERT_TRUE(game->ShowGameScreen("GS_Quit", nullptr));
    Frames(5); // growing in
    EXPECT_NE(CompareOpaque(*Frame(), 166 + 24, 168 + 22, *panel, rim).differing, 0);
    Frames(30);
    Ref<TSurface> shown = Frame();
    EXPECT_EQ(CompareOpaque(*shown, 0, 240, *background, beside).differing, 0);
    const TPictureCheck dialog = CompareOpaque(*shown, 166 + 24, 168 + 22, *panel, rim);
    EXPECT_GT(dialog.compared, 1000);
    EXPECT_EQ(dialog.differing, 0);

    ASSERT_TRUE(game->CloseGameScreen(game->GetGameScreens()->GetScreen(TVariant("GS_Quit")).Get(), nullptr));
    Frames(10);
    EXPECT_TRUE(OnStack("GS_Quit")); // fading out
    Frames(15);
    EXPECT_FALSE(OnStack("GS_Quit"));
    EXPECT_TRUE(OnStack("GS_MainMenu"));
    Frames(1);
    // Where the panel was (left of the buttons, below the title), the menu's background again.
    EXPECT_EQ(CompareOpaque(*Frame(), 166, 240, *background, {166, 240, 260, 440}).differing, 0);
}

TEST_F(ShellEngineTest, TheMenuPlaysItsMusic)
{
    // Music fades in over 2 s to the description's "MusicVolume" (30), then plays; the menu's
    // show sound plays without a fade.
    const std::vector<TAudioCall> calls = ChannelCalls();
    std::int64_t channel = -1;
    for (const TAudioCall& call : calls)
        if (call.op == TAudioOp::ChannelSlideAttributes && call.args[1] == 30 && call.args[2] == 2000) channel = call.args[0];
    ASSERT_NE(channel, -1);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const TAudioCall& call) {
        return call.op == TAudioOp::ChannelPlay && call.args[0] == channel;
    }));
    Ref<IResource> music = Engine().GetResource("music_menu");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->GetTag(), "music");
}

TEST_F(ShellEngineTest, TheOptionsTrackBarsChangeTheVolumesAtOnce)
{
    std::int64_t music = -1;
    for (const TAudioCall& call : ChannelCalls())
        if (call.op == TAudioOp::ChannelSlideAttributes && call.args[2] == 2000) music = call.args[0];
    ASSERT_NE(music, -1);
    ASSERT_TRUE(game->ShowGameScreen("GS_Options", nullptr));
    Frames(30);
    Ref<IWidget> musicBar = Widget("GS_Options", "trackbar_musicvolume");
    Ref<IWidget> soundBar = Widget("GS_Options", "trackbar_soundvolume");
    ASSERT_TRUE(musicBar && soundBar);
    EXPECT_EQ(musicBar->GetProperty("position").ToText(), "30");
    EXPECT_EQ(soundBar->GetProperty("position").ToText(), "70");

    const std::size_t before = ChannelCalls().size();
    musicBar->SetProperty("position", TVariant(int32_t{80}));
    const std::vector<TAudioCall> calls = ChannelCalls();
    EXPECT_TRUE(std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(), [&](const TAudioCall& call) {
        return call.op == TAudioOp::ChannelSetAttributes && call.args[0] == music && call.args[1] == 80;
    }));
    EXPECT_EQ(Engine().GetEngineParam("MusicVolume").ToText(), "80");

    // The sound volume's bar plays its cue, so that the new volume is heard.
    const std::size_t beforeSound = ChannelCalls().size();
    soundBar->SetProperty("position", TVariant(int32_t{25}));
    EXPECT_EQ(Engine().GetEngineParam("SoundVolume").ToText(), "25");
    const std::vector<TAudioCall> later = ChannelCalls();
    EXPECT_TRUE(std::any_of(later.begin() + static_cast<std::ptrdiff_t>(beforeSound), later.end(),
                            [](const TAudioCall& call) { return call.op == TAudioOp::ChannelPlay; }));
}

} // namespace
} // namespace glint::test
