// The rotate widget's square about the centre point and its three ways of rendering, and the
// timed rotate widget's angle over its clock.
#include <cmath>

#include <gtest/gtest.h>

#include "transform_fixture.h"
#include "widgets/transform/rotate_widget.h"

namespace glint::test {
namespace {

using RotateTest = TransformTest;

// The radius is half the child's diagonal times the zoom: a 30 x 40 child has a diagonal of 50, so
// 25, or 50 at zoom 2. The square's side is twice the radius plus 1, hence 51 and 101, and the
// angle does not change it.
TEST_F(RotateTest, TheSquareHoldsTheChildsBoundingCircleAboutTheCentre)
{
    struct Case {
        int w, h;
        double zoom, centerX, centerY, angle;
        double radius;
        TRect bounds; // at anchor (100, 100)
    };
    // In the first three cases the centre is the child's middle, so the square lies about the
    // anchor, from 100 - 25 = 75. With the centre at the corner the middle lands at (115, 120) and
    // the square starts at (90, 95). After the quarter turn the truncated offset (-20, 14) puts
    // the middle at (120, 86) and the start at (95, 61).
    const Case cases[] = {
        {30, 40, 1, 15, 20, 90, 25, {75, 75, 126, 126}},
        {30, 40, 1, 15, 20, 0, 25, {75, 75, 126, 126}},
        {30, 40, 2, 15, 20, 33, 50, {50, 50, 151, 151}},
        // The centre at the child's corner: the square moves so that the corner is on the anchor.
        {30, 40, 1, 0, 0, 0, 25, {90, 95, 141, 146}},
        // Turned by 90 degrees, the corner's offset (-15, -20) turns to (-20, 14.999...), which
        // truncates to 14: the fraction left places the picture inside the square.
        {30, 40, 1, 0, 0, 90, 25, {95, 61, 146, 112}},
    };
    for (const Case& c : cases) {
        Ref<TRotateWidget> widget = MakeAround<TRotateWidget>(PatternSprite(c.w, c.h), "r");
        widget->SetAnchorLeft(100);
        widget->SetAnchorTop(100);
        widget->SetZoom(c.zoom);
        widget->SetCenterX(c.centerX);
        widget->SetCenterY(c.centerY);
        widget->SetAngle(c.angle);
        EXPECT_DOUBLE_EQ(widget->GetRadius(), c.radius);
        EXPECT_EQ(widget->GetBounds(), c.bounds) << c.angle << " centre " << c.centerX;
        root->GetWidgets()->Delete(TVariant("r"));
    }
}

// The square is 51 wide with its middle at 25, so the child starts at 25 - 15 = 10 across and 25 -
// 20 = 5 down. The last two checks look just left of and just above that corner.
TEST_F(RotateTest, UnturnedAndUnscaledTheChildIsCopiedIntoTheMiddle)
{
    Ref<TSceneSprite> child = PatternSprite(30, 40);
    Ref<TRotateWidget> widget = MakeAround<TRotateWidget>(child);
    widget->SetCenterX(15);
    widget->SetCenterY(20);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetWidth(), 51);
    Ref<ISurface> source = child->GetImage();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(image->GetPixel(10 + x, 5 + y), source->GetPixel(x, y)) << x << ", " << y;
    EXPECT_EQ(image->GetPixel(9, 5), 0u);
    EXPECT_EQ(image->GetPixel(10, 4), 0u);
}

// Smoothing is off so that pixels are taken over unmixed and can be compared exactly. Rows grow
// downwards: (7, 4), three to the right of the centre, must land three rows above it, and (4, 1),
// three above, must land three columns to the left.
TEST_F(RotateTest, AQuarterTurnTurnsThePictureCounterClockwise)
{
    Ref<TSceneSprite> child = PatternSprite(9, 9);
    Ref<TRotateWidget> widget = MakeAround<TRotateWidget>(child);
    widget->SetSmooth(false);
    widget->SetCenterX(4);
    widget->SetCenterY(4);
    widget->SetAngle(90);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    const int mid = image->GetWidth() / 2;
    Ref<ISurface> source = child->GetImage();
    // The child's right-hand middle pixel ends up above the middle.
    EXPECT_EQ(image->GetPixel(mid, mid), source->GetPixel(4, 4));
    EXPECT_EQ(image->GetPixel(mid, mid - 3), source->GetPixel(7, 4));
    EXPECT_EQ(image->GetPixel(mid - 3, mid), source->GetPixel(4, 1));
}

// The angle is the start angle less 360 * clock / rotation time: 90 - 360 * 500 / 2000 = 0. It is
// not wrapped, so a full turn gives -270 and not 90.
TEST_F(RotateTest, TheTimedRotationFallsBy360DegreesPerRotationTime)
{
    struct Case {
        const char* attributes;
        int32_t elapsed;
        double angle;
    } cases[] = {
        {R"(startangle="90" rotationtime="2000" rotate="yes")", 500, 0},
        {R"(startangle="90" rotationtime="2000" rotate="yes")", 2000, -270},
        {R"(startangle="90" rotationtime="2000" rotate="yes")", 0, 90},
        {R"(startangle="90" rotationtime="2000" rotate="no")", 500, 90},
        {R"(startangle="90" rotationtime="0" rotate="yes")", 500, 90},
        {R"(startangle="90" rotationtime="-100" rotate="yes")", 500, 90},
        {R"(rotate="yes")", 250, -90},
        // Not started yet: a negative clock keeps the start angle.
        {R"(startangle="10" rotationtime="1000" rotate="yes" currenttime="-600")", 500, 10},
    };
    for (const Case& c : cases) {
        Ref<TTimedRotateWidget> widget = LoadWidget<TTimedRotateWidget>(
            std::string(R"(<widget type="rotate_widget_timed" visible="yes" )") + c.attributes +
            R"(><widgets><widget type="scene_sprite" width="10" height="10" color="$FFFFFFFF"/></widgets></widget>)");
        ASSERT_TRUE(widget);
        Add(widget);
        widget->Advance(c.elapsed);
        EXPECT_DOUBLE_EQ(widget->GetAngle(), c.angle) << c.attributes << " after " << c.elapsed;
        root->GetWidgets()->Clear();
    }
}

// GetImage uses up the pending repaint first, so the flag seen later comes from the clock. A frame
// of 100 out of 1000 is a tenth of a turn, hence -36, and the last rectangle posted must be the
// whole square.
TEST_F(RotateTest, ATurnRepaintsAndReportsTheSquare)
{
    Ref<TTimedRotateWidget> widget = MakeAround<TTimedRotateWidget>(PatternSprite(10, 6));
    widget->SetRotate(true);
    widget->SetRotationTime(1000);
    EndFrame();
    widget->GetImage();
    screen->posted.clear();
    screen->Frame(100);
    EXPECT_DOUBLE_EQ(widget->GetAngle(), -36);
    EXPECT_TRUE(widget->GetNeedToRepaint());
    ASSERT_FALSE(screen->posted.empty());
    EXPECT_EQ(screen->posted.back(), widget->GetBounds());
}

} // namespace
} // namespace glint::test
