// One golden picture per family, where the picture is the behaviour: drawn through a widget tree
// onto a small patterned background and compared pixel for pixel.
#include <gtest/gtest.h>

#include "golden.h"
#include "visual_fixture.h"
#include "widgets/visual/replicator_widget.h"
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

} // namespace
} // namespace glint::test
