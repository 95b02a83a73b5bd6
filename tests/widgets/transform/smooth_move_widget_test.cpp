// The smooth move widget: anchors split into whole pixels and quantized fractions, the
// sampling step's limits, its size, and the child drawn shifted by the fraction.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "transform_fixture.h"
#include "widgets/transform/smooth_move_widget.h"

namespace glint::test {
namespace {

using SmoothMoveTest = TransformTest;

// The whole part is the anchor rounded down, also below zero, and the fraction is what remains,
// rounded down to a multiple of the step.
TEST_F(SmoothMoveTest, AnAnchorSplitsIntoAWholePixelAndAQuantizedFraction)
{
    struct Case {
        double anchor;
        double step;
        double whole;
        double fraction;
    };
    // 10.74 leaves 0.74, which holds two steps of 0.25 and so gives 0.5; -0.25 rounds down to -1
    // and leaves 0.75. Step 0 keeps the fraction as it is, and step 1 leaves no fraction at all.
    // The expected 10.74 - 10 is written as a subtraction so that it carries the same rounding
    // error.
    const Case cases[] = {
        {10.6, 0.25, 10, 0.5},  {10.74, 0.25, 10, 0.5},         {10.74, 0, 10, 10.74 - 10},
        {-0.25, 0.25, -1, 0.75}, {3, 0.25, 3, 0},               {7.99, 0.5, 7, 0.5},
        {2.3, 1, 2, 0},          {std::numeric_limits<double>::quiet_NaN(), 0.25, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        Ref<TSmoothMoveWidget> widget = MakeAround<TSmoothMoveWidget>(PatternSprite(4, 4), "w");
        // The step goes in before the anchors so that they are split with the step of the case.
        widget->SetSamplingStep(c.step);
        widget->SetAnchorLeft(c.anchor);
        widget->SetAnchorTop(c.anchor);
        // NaN is not equal to itself, so it needs a test of its own. The anchor keeps it, while
        // the fractions must still be 0.
        if (std::isnan(c.whole)) {
            EXPECT_TRUE(std::isnan(widget->GetAnchorLeft()));
        } else {
            EXPECT_EQ(widget->GetAnchorLeft(), c.whole) << c.anchor;
            EXPECT_EQ(widget->GetAnchorTop(), c.whole) << c.anchor;
        }
        EXPECT_DOUBLE_EQ(widget->GetFractionX(), c.fraction) << c.anchor << " step " << c.step;
        EXPECT_DOUBLE_EQ(widget->GetFractionY(), c.fraction) << c.anchor << " step " << c.step;
        root->GetWidgets()->Delete(TVariant("w"));
    }
}

// Values outside the range go to the nearer end, NaN becomes 0, and text that reads as a number
// counts as that number.
TEST_F(SmoothMoveTest, TheSamplingStepIsHeldBetweenZeroAndOne)
{
    Ref<TSmoothMoveWidget> widget = MakeAround<TSmoothMoveWidget>(nullptr);
    const struct {
        TVariant value;
        double stored;
    } cases[] = {
        {TVariant(3.0), 1}, {TVariant(-1.0), 0}, {TVariant(0.5), 0.5}, {TVariant("0.125"), 0.125},
        {TVariant(std::numeric_limits<double>::quiet_NaN()), 0},
    };
    for (const auto& c : cases) {
        widget->SetProperty("sampling_step", c.value);
        // The fallback of -1 can never be a stored step, so a property without a value fails the
        // check.
        EXPECT_EQ(widget->GetProperty("sampling_step").ToFloat().value_or(-1), c.stored) << c.value.ToText();
    }
    // After the NaN case the step is already 0, and text that is no number must leave it there.
    widget->SetProperty("sampling_step", TVariant("not a number"));
    EXPECT_EQ(widget->GetSamplingStep(), 0);
}

// The extra column and row take the part of the child that a fraction pushes over its edge. The
// bounds start at the whole parts, 5 and 7, and end at 5 + 31 = 36 and 7 + 21 = 28. Without a
// child nothing is added, so the size is 0 and not 1.
TEST_F(SmoothMoveTest, ItIsOnePixelLargerThanItsChildAndEmptyWithout)
{
    Ref<TSmoothMoveWidget> widget = MakeAround<TSmoothMoveWidget>(PatternSprite(30, 20));
    widget->SetAnchorLeft(5.5);
    widget->SetAnchorTop(7.25);
    EXPECT_EQ(widget->GetWidth(), 31);
    EXPECT_EQ(widget->GetHeight(), 21);
    EXPECT_EQ(widget->GetBounds(), (TRect{5, 7, 36, 28}));
    Ref<TSmoothMoveWidget> empty = MakeAround<TSmoothMoveWidget>(nullptr, "empty");
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_EQ(empty->GetHeight(), 0);
}

// The loaded anchors are split just as set ones are: 10.6 gives 10 and 0.5, which shows that the
// loaded step of 0.25 is in use, and -0.25 gives -1 and 0.75.
TEST_F(SmoothMoveTest, LoadingAppliesTheAnchorsAgain)
{
    Ref<TSmoothMoveWidget> widget = LoadWidget<TSmoothMoveWidget>(
        R"(<widget type="smooth_move_widget" anchor_left="10.6" anchor_top="-0.25" sampling_step="0.25"/>)");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetAnchorLeft(), 10);
    EXPECT_EQ(widget->GetAnchorTop(), -1);
    EXPECT_EQ(widget->GetFractionX(), 0.5);
    EXPECT_EQ(widget->GetFractionY(), 0.75);
}

// The expected picture is drawn directly with the fractions of 2.5 and 1.75, on a surface one
// pixel larger than the 6 x 5 child. The whole parts only place the widget and do not show in its
// image.
TEST_F(SmoothMoveTest, TheChildIsDrawnShiftedByTheFraction)
{
    Ref<TSceneSprite> child = PatternSprite(6, 5);
    Ref<TSmoothMoveWidget> widget = MakeAround<TSmoothMoveWidget>(child);
    widget->SetAnchorLeft(2.5);
    widget->SetAnchorTop(1.75);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);

    TSurface expected;
    expected.SetHasAlpha(true);
    expected.SetSize(7, 6);
    ASSERT_TRUE(expected.DrawShifted(child->GetImage().Get(), 0.5, 0.75));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(image->GetPixel(x, y), expected.GetPixel(x, y)) << x << ", " << y;
    // Half a pixel to the right: the first column holds part of the child's first one.
    EXPECT_NE(image->GetPixel(0, 3) >> 24, 0u);
    // A plain copy of the child would pass the check above but not this one, so the shift must
    // really have mixed pixels.
    EXPECT_NE(image->GetPixel(0, 3), child->GetImage()->GetPixel(0, 3));
}

// Going from 10 to 10.5 leaves the whole pixel and so the bounds unchanged; only the fraction
// differs, and that alone must cause a report and a repaint.
TEST_F(SmoothMoveTest, AMoveWithinAPixelIsReported)
{
    Ref<TSmoothMoveWidget> widget = MakeAround<TSmoothMoveWidget>(PatternSprite(4, 4));
    widget->SetAnchorLeft(10);
    EndFrame();
    screen->posted.clear();
    widget->SetAnchorLeft(10.5);
    EndFrame();
    EXPECT_FALSE(screen->posted.empty());
    EXPECT_TRUE(widget->GetNeedToRepaint());
    screen->posted.clear();
    // 10.6 quantizes to the same fraction: nothing to redraw.
    widget->GetImage();
    widget->SetAnchorLeft(10.6);
    EndFrame();
    EXPECT_TRUE(screen->posted.empty());
    EXPECT_FALSE(widget->GetNeedToRepaint());
}

} // namespace
} // namespace glint::test
