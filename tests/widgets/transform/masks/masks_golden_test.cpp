// Exact pictures of a contour, a cut sector and a mask, where the picture is the behaviour.
// The update_widget_goldens target rewrites them.
#include <cmath>

#include <gtest/gtest.h>

#include "../transform_fixture.h"
#include "widgets/support/golden.h"
#include "widgets/support/test_resources.h"
#include "widgets/transform/masks/contour_widget.h"
#include "widgets/transform/masks/cut_sector_widget.h"
#include "widgets/transform/masks/masked_widget.h"

namespace glint::test {
namespace {

using MaskGoldenTest = TransformTest;

// A ring with a soft edge: the shapes the masks and outlines are made for.
Ref<TSurface> Ring(int side)
{
    Ref<TSurface> ring = Create<TSurface>();
    ring->SetSize(side, side);
    ring->SetHasAlpha(true);
    // For an even side the middle lies between two pixels, 9.5 for 20, which keeps the ring
    // symmetric.
    const double middle = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - middle, y - middle);
            const double edge = std::abs(d - side / 3.0);
            // For side 20 the circle's radius is 6.67: pixels less than 2 from it are solid, those
            // from 2 to just under 3 get alpha 96, and the rest are transparent.
            const int alpha = edge < 2 ? 255 : edge < 3 ? 96 : 0;
            // The cast comes before the shift because 255 << 24 does not fit a signed int. The
            // colour bits stay set even where alpha is 0.
            ring->SetPixel(x, y, static_cast<uint32_t>(alpha) << 24 | 0x3070E0u);
        }
    return ring;
}

// The alpha limit of 100 lies between the ring's two alphas, 96 and 255, so the picture depends on
// which side of the limit the soft edge falls.
TEST_F(MaskGoldenTest, AContour)
{
    Ref<TSceneSprite> child = MakeSprite("ring", 0, 0, 1, 1, 0);
    child->SetPicture(Ring(20));
    Ref<TContourWidget> widget = MakeAround<TContourWidget>(child);
    widget->SetThickness(3);
    widget->SetContourColor(0xE0FFC020u);
    widget->SetAlphaLimit(100);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "contour"));
}

// The centre is the middle of a 24 x 20 picture counted in pixel indices, and the sector spans 150
// degrees across angle 0.
TEST_F(MaskGoldenTest, ACutSector)
{
    Ref<TCutSectorWidget> widget = MakeAround<TCutSectorWidget>(PatternSprite(24, 20));
    widget->SetCenterX(11.5);
    widget->SetCenterY(9.5);
    widget->SetStartAngle(-30);
    widget->SetEndAngle(120);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "cut_sector"));
}

// Mask and child are both 20 x 20. The mask's soft band is not 0, so the child shows there as well
// as under the solid ring.
TEST_F(MaskGoldenTest, AMask)
{
    Ref<TTestPicture> mask = AddTestResource<TTestPicture>(*screen->GetEngine(), "ring");
    ASSERT_TRUE(mask);
    mask->SetPicture(Ring(20));
    Ref<TMaskedSurfaceWidget> widget = MakeAround<TMaskedSurfaceWidget>(PatternSprite(20, 20));
    widget->SetResourceName("ring");
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "mask"));
}

} // namespace
} // namespace glint::test
