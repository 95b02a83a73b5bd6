// One golden picture per family, where the picture is the behaviour: drawn through a widget tree
// onto a small patterned background and compared pixel for pixel.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "visual_fixture.h"
#include "widgets/support/golden.h"
#include "widgets/visual/animation_widget.h"
#include "widgets/visual/blink_widget.h"
#include "widgets/visual/replicator_widget.h"
#include "widgets/visual/text_widget.h"
#include "widgets/visual/surface_widget.h"

namespace glint::test {
namespace {

class GoldenTest : public VisualTest {
protected:
    // A checkerboard of 4-pixel squares, so that blending over it shows.
    Ref<TSurface> Background(int width, int height)
    {
        return MakePicture(width, height, [](int x, int y) { return (x / 4 + y / 4) % 2 ? 0xFF303848u : 0xFF586070u; });
    }
    // The root drawn onto the background, as a screen draws its tree.
    Ref<TSurface> Picture(int width, int height)
    {
        Ref<TSurface> picture = Background(width, height);
        root->Draw(picture.Get(), 0, 0);
        return picture;
    }
};

TEST_F(GoldenTest, AReplicatedSurface)
{
    // A 7 x 6 tile: a red-to-yellow ramp with a half-transparent blue diagonal and a clear corner.
    Ref<TSurface> tile = MakePicture(
        7, 6,
        [](int x, int y) -> uint32_t {
            if (x == y) return 0x800040FFu;
            if (x + y >= 10) return 0x00000000u;
            return 0xFFFF0000u | uint32_t(x * 40) << 8;
        },
        true);
    Ref<TSurfaceWidget> surface = Create<TSurfaceWidget>();
    surface->SetSurface(tile);
    surface->SetTransparentLevel(255);
    Ref<TReplicatorWidget> replicator = LoadWidget<TReplicatorWidget>(
        R"(<widget type="replicator_widget" visible="yes" cols="5" rows="4" anchor_left="3.5" anchor_top="2"/>)");
    replicator->SetChildWidget(surface);
    Add(replicator);
    Ref<TSurface> picture = Picture(42, 30);
    EXPECT_TRUE(MatchesGolden(*picture, "replicated_surface"));
}

TEST_F(GoldenTest, AnAnimationFrame)
{
    // Four 12 x 12 frames in a 24 x 24 sheet: a square growing from 4 to 10 pixels, with a
    // half-transparent rim, its colour changing from frame to frame.
    Ref<TTestPicture> sheet = AddTestResource<TTestPicture>(Engine(), "sheet");
    sheet->SetPicture(MakePicture(
        24, 24,
        [](int x, int y) -> uint32_t {
            const int frame = x / 12 + 2 * (y / 12);
            const int half = 2 + frame;
            const int dx = std::abs(x % 12 * 2 + 1 - 12);
            const int dy = std::abs(y % 12 * 2 + 1 - 12);
            const int reach = std::max(dx, dy) / 2;
            if (reach >= half) return 0;
            const uint32_t colour = 0x00FF0000u >> (frame * 4) | 0x000000C0u;
            return (reach == half - 1 ? 0x80000000u : 0xFF000000u) | colour;
        },
        true));
    Ref<TAnimationWidget> animation = LoadWidget<TAnimationWidget>(
        R"(<widget type="animation_widget" visible="yes" resourcename="sheet" width="12" height="12" )"
        R"(resourcewidth="24" resourceheight="24" framescount="4" animationtime="400" anchor_left="6" anchor_top="4"/>)");
    Add(animation);
    animation->Update(0);
    animation->Update(250); // frame 2: column 0 of row 1
    ASSERT_EQ(animation->GetFrame(), 2);
    Ref<TSurface> picture = Picture(24, 20);
    EXPECT_TRUE(MatchesGolden(*picture, "animation_frame"));
}

TEST_F(GoldenTest, ABlinkPhase)
{
    // A ring blinking from 0 up to 255 over 100 ms and down over 200: at 150 ms it is at 192.
    Ref<TTestPicture> ring = AddTestResource<TTestPicture>(Engine(), "ring");
    ring->SetPicture(MakePicture(
        16, 16,
        [](int x, int y) -> uint32_t {
            const int d2 = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
            return d2 <= 15 * 15 && d2 >= 8 * 8 ? 0xFFF0C040u : 0;
        },
        true));
    Ref<TBlinkWidget> blink = LoadWidget<TBlinkWidget>(
        R"(<widget type="blink_widget" visible="yes" resourcename="ring" width="16" height="16" anchor_left="4" )"
        R"(anchor_top="4" firstperiod="100" secondperiod="200" start_transparentlevel="0" peak_transparentlevel="255" )"
        R"(end_transparentlevel="0"/>)");
    Add(blink);
    blink->Update(0);
    blink->Update(150);
    ASSERT_EQ(blink->GetTransparentLevel(), 192);
    Ref<TSurface> picture = Picture(24, 24);
    EXPECT_TRUE(MatchesGolden(*picture, "blink_phase"));
}

TEST_F(GoldenTest, AWrappedCentredText)
{
    // The game's small font as baked.
    Ref<TTestFont> font = AddBakedFont(Engine(), std::string(GLINT_SOURCE_DIR) + "/data/fonts", "small");
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetName(), "font_small");
    ASSERT_EQ(font->GetLineHeight(), 15);
    Ref<TTextWidget> text = LoadWidget<TTextWidget>(
        R"(<widget type="text_widget" visible="yes" resourcename="font_small" multiline="yes" textalign="center" )"
        R"(textvertalign="middle" width="88" height="60" anchor_left="4" anchor_top="2" drawmode="fillcolor" )"
        R"(fillcolor="$FFFFD870" text="Dew glints on the web at dusk, over the marsh"/>)");
    Add(text);
    Ref<TSurface> picture = Picture(96, 64);
    EXPECT_TRUE(MatchesGolden(*picture, "wrapped_text"));
}

} // namespace
} // namespace glint::test
