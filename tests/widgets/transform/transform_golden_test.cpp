// Exact pictures of a rotated and a zoomed child, nearest and smooth: the transform widgets'
// pictures are their behaviour. The update_widget_goldens target rewrites them.
#include <gtest/gtest.h>

#include "transform_fixture.h"
#include "widgets/support/golden.h"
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
        EXPECT_TRUE(MatchesGolden(*image, smooth ? "rotate_30_smooth" : "rotate_30_nearest"));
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
        EXPECT_TRUE(MatchesGolden(*image, smooth ? "zoom_smooth" : "zoom_nearest"));
    }
}

} // namespace
} // namespace glint::test
