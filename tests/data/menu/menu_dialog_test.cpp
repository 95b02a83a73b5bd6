// The dialog of the game description shown over the main menu on the real engine: the menu
// stays drawn beneath it (the dialog is smaller than the screen), the dialog grows in and
// fades out through its effects, and the menu's own music plays while the menu is up.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/game.h"
#include "menu_pictures.h"
#include "engine/core/resource.h"
#include "support/engine_harness.h"

namespace glint::test {
namespace {

const std::filesystem::path kImages = std::filesystem::path(GLINT_GAME_DIR) / "data" / "images";

class MenuDialogTest : public EngineTest {
protected:
    MenuDialogTest() : EngineTest(GLINT_GAME_DIR) {}
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Engine().ApplySettings();
        game = dynamic_cast<TGame*>(Engine().GetGame());
        ASSERT_TRUE(game);
        for (int i = 0; i < 1000 && game->IsLoading(); ++i) Engine().IdleStep();
        ASSERT_FALSE(game->IsLoading());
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

    TGame* game = nullptr;
};

TEST_F(MenuDialogTest, TheDialogShowsOverTheMenuAndGoesAgain)
{
    ASSERT_TRUE(OnStack("GS_MainMenu"));
    Ref<TSurface> background = DecodePicture(kImages / "bg_menu.jpg");
    Ref<TSurface> panel = DecodePicture(kImages / "panel_small.png");
    ASSERT_TRUE(background && panel);
    // Beside the dialog the menu is drawn on; the panel's rim at its sides, where no text lies.
    const TRect beside{0, 240, 160, 600};
    const TRect rim{24, 22, 44, 242};

    ASSERT_TRUE(game->ShowGameScreen("GS_About", nullptr));
    Frames(5); // growing in
    EXPECT_NE(CompareOpaque(*Frame(), 166, 190, *panel, rim).differing, 0);
    Frames(30);
    Ref<TSurface> shown = Frame();
    EXPECT_EQ(CompareOpaque(*shown, 0, 240, *background, beside).differing, 0);
    const TPictureCheck dialog = CompareOpaque(*shown, 166 + 24, 168 + 22, *panel, rim);
    EXPECT_GT(dialog.compared, 1000);
    EXPECT_EQ(dialog.differing, 0);

    ASSERT_TRUE(game->CloseGameScreen(game->GetGameScreens()->GetScreen(TVariant("GS_About")).Get(), nullptr));
    Frames(10);
    EXPECT_TRUE(OnStack("GS_About")); // fading out
    Frames(15);
    EXPECT_FALSE(OnStack("GS_About"));
    EXPECT_TRUE(OnStack("GS_MainMenu"));
    Frames(1);
    // Where the panel was (left of the buttons, below the title), the menu's background again.
    EXPECT_EQ(CompareOpaque(*Frame(), 166, 240, *background, {166, 240, 260, 440}).differing, 0);
}

TEST_F(MenuDialogTest, TheMenuPlaysItsMusic)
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

} // namespace
} // namespace glint::test
