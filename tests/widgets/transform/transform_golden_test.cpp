// Exact pictures of a rotated and a zoomed child, nearest and smooth: the transform widgets'
// pictures are their behaviour. GLINT_UPDATE_GOLDENS=1 rewrites them (tests/widgets/goldens/).
#include <gtest/gtest.h>

#include "transform_fixture.h"
#include "widgets/support/golden_picture.h"
#include "widgets/transform/rotate_widget.h"

namespace glint::test {
namespace {

using TransformGoldenTest = TransformTest;

TEST_F(TransformGoldenTest, ARotatedChild)
{
    for (const bool smooth : {false, true}) {
        Ref<TRotateWidget> widget = MakeAround<TRotateWidget>(PatternSprite(20, 12), smooth ? "smooth" : "nearest");
        widget->SetSmooth(smooth);
        widget->SetCenterX(10);
        widget->SetCenterY(6);
        widget->SetAngle(30);
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(CompareWithGolden(*image, smooth ? "rotate_30_smooth.txt" : "rotate_30_nearest.txt"), "");
    }
}

TEST_F(TransformGoldenTest, AZoomedChild)
{
    for (const bool smooth : {false, true}) {
        Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(12, 8), smooth ? "smooth" : "nearest");
        widget->SetSmooth(smooth);
        widget->SetZoomX(2.5);
        widget->SetZoomY(1.75);
        widget->SetCenterX(3.5);
        widget->SetCenterY(2);
        widget->SetAnchorLeft(0.5);
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(CompareWithGolden(*image, smooth ? "zoom_smooth.txt" : "zoom_nearest.txt"), "");
    }
}

} // namespace
} // namespace glint::test
