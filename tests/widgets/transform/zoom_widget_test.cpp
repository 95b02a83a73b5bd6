// The zoom widget: geometry about the centre point, the zoom rule in setters and on loading,
// what it saves, mirroring, the points handed down to the child, and transforms that map onto
// nothing or onto huge areas.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "transform_fixture.h"
#include "widgets/transform/zoom_widget.h"

namespace glint::test {
namespace {

using ZoomTest = TransformTest;

// Zooms are kept in single precision, so the expected smallest value is rounded to float and
// widened again; an exact comparison with the double constant could fail on the rounding.
const double kSingleMin = static_cast<float>(TZoomWidget::kMinZoom);

TEST_F(ZoomTest, TheCentrePointStaysOnTheAnchor)
{
    // The left edge is the anchor minus centre times the zoom's magnitude, and the size is the
    // scaled size plus one pixel. For width 100, zoom 2 and centre 50 that is 300 - 100 = 200 and
    // 200 + 200 + 1 = 401.
    struct Case {
        int w, h;
        double zoomX, zoomY, centerX, centerY;
        TRect bounds; // at anchor (300, 200)
    };
    // Fractions are rounded: centre 10 at zoom 0.25 puts the top at 197.5, expected as 198.
    // Negative zooms give the same box as positive ones, so mirroring happens in place. The last
    // case scales 10 pixels to 0.1 and still keeps one pixel.
    const Case cases[] = {
        {100, 50, 2, 2, 50, 25, {200, 150, 401, 251}},
        {100, 50, 1, 1, 0, 0, {300, 200, 401, 251}},
        {100, 50, 0.5, 0.25, 10, 10, {295, 198, 346, 211}},
        {100, 50, -1, -1, 0, 0, {300, 200, 401, 251}},
        {100, 50, -2, 1, 50, 0, {200, 200, 401, 251}},
        {10, 10, 0.01, 0.01, 0, 0, {300, 200, 301, 201}},
    };
    for (const Case& c : cases) {
        Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(c.w, c.h), "z");
        widget->SetAnchorLeft(300);
        widget->SetAnchorTop(200);
        widget->SetZoomX(c.zoomX);
        widget->SetZoomY(c.zoomY);
        widget->SetCenterX(c.centerX);
        widget->SetCenterY(c.centerY);
        EXPECT_EQ(widget->GetBounds(), c.bounds) << c.zoomX << " " << c.zoomY;
        EXPECT_EQ(widget->GetLeft(), c.bounds.left);
        EXPECT_EQ(widget->GetWidth(), c.bounds.right - c.bounds.left);
        // Each case reuses the name "z", so the widget is taken out of the root by that name
        // before the next one is added.
        root->GetWidgets()->Delete(TVariant("z"));
    }
}

TEST_F(ZoomTest, ATinyOrNotANumberZoomBecomesTheSmallestOne)
{
    // The sign of a too small zoom is lost, -0.005 becoming the positive smallest value, while
    // -0.5 is large enough to keep its sign.
    const struct {
        double value;
        double stored;
    } cases[] = {
        {0, kSingleMin},      {-0.005, kSingleMin}, {0.01, kSingleMin}, {-0.5, -0.5},
        {3, 3},               {std::numeric_limits<double>::quiet_NaN(), kSingleMin},
        {0.1, static_cast<float>(0.1)}, // single precision
    };
    // One widget serves all the cases, and the last one leaves 0.1 in both directions, which the
    // check after the loop relies on.
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(4, 4));
    for (const auto& c : cases) {
        widget->SetProperty("zoom", TVariant(c.value));
        EXPECT_EQ(widget->GetZoomX(), c.stored) << c.value;
        EXPECT_EQ(widget->GetZoomY(), c.stored) << c.value;
        EXPECT_EQ(widget->GetProperty("zoom").ToFloat().value_or(0), c.stored);
    }
    // The single-direction property must leave the other direction as it was.
    widget->SetProperty("zoomy", TVariant(2.0));
    EXPECT_EQ(widget->GetZoomY(), 2);
    EXPECT_EQ(widget->GetZoomX(), static_cast<float>(0.1));
}

TEST_F(ZoomTest, LoadingTakesTheZoomRuleToo)
{
    // A plain zoom fills both directions and a zoomx or zoomy then replaces its own: zoom 2 with
    // zoomy 3 gives 2 and 3. With no attribute at all the zoom is 1.
    const struct {
        const char* attributes;
        double zoomX, zoomY;
    } cases[] = {
        {R"(zoom="0")", kSingleMin, kSingleMin},
        {R"(zoom="-0.001")", kSingleMin, kSingleMin},
        {R"(zoom="2")", 2, 2},
        {R"(zoom="2" zoomy="3")", 2, 3},
        {R"(zoomx="0" zoomy="-1.5")", kSingleMin, -1.5},
        {R"()", 1, 1},
    };
    for (const auto& c : cases) {
        Ref<TZoomWidget> widget =
            LoadWidget<TZoomWidget>(std::string(R"(<widget type="zoom_widget" )") + c.attributes + "/>");
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->GetZoomX(), c.zoomX) << c.attributes;
        EXPECT_EQ(widget->GetZoomY(), c.zoomY) << c.attributes;
        // A loaded widget takes the attribute's default, a made one samples smoothly.
        EXPECT_FALSE(widget->GetSmooth());
    }
    EXPECT_TRUE(Create<TZoomWidget>()->GetSmooth());
}

TEST_F(ZoomTest, OneZoomIsSavedForBothDirectionsWhenTheyAreEqual)
{
    Ref<TZoomWidget> widget = Create<TZoomWidget>();
    widget->SetZoom(2);
    widget->SetCenterX(1.5);
    Ref<IHierStorage> element = ParseStorage("<widget/>");
    widget->SaveToStorage(element.Get());
    // The fallback "-" is no value the widget would write, so reading it back means the attribute
    // is absent.
    EXPECT_EQ(ReadTextAttr(element.Get(), "zoom", "-"), "2");
    EXPECT_EQ(ReadTextAttr(element.Get(), "zoomx", "-"), "-");
    EXPECT_EQ(ReadTextAttr(element.Get(), "centerx", "-"), "1.5");
    EXPECT_EQ(ReadTextAttr(element.Get(), "centery", "-"), "0");
    EXPECT_EQ(ReadTextAttr(element.Get(), "smooth", "-"), "yes");

    widget->SetZoomY(-0.5);
    // A fresh element is needed here, or the "zoom" written by the first save would still be
    // found.
    element = ParseStorage("<widget/>");
    widget->SaveToStorage(element.Get());
    EXPECT_EQ(ReadTextAttr(element.Get(), "zoom", "-"), "-");
    EXPECT_EQ(ReadTextAttr(element.Get(), "zoomx", "-"), "2");
    EXPECT_EQ(ReadTextAttr(element.Get(), "zoomy", "-"), "-0.5");
    // Loading the unequal pair back shows that the split form, negative sign included, survives a
    // round trip.
    Ref<TZoomWidget> loaded = Create<TZoomWidget>();
    loaded->LoadFromStorage(element.Get());
    EXPECT_EQ(loaded->GetZoomX(), 2);
    EXPECT_EQ(loaded->GetZoomY(), -0.5);
    EXPECT_EQ(loaded->GetCenterX(), 1.5);
}

TEST_F(ZoomTest, ANegativeZoomMirrorsAndKeepsTheSize)
{
    Ref<TSceneSprite> child = PatternSprite(5, 3);
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(child);
    widget->SetSmooth(false);
    widget->SetZoomX(-1);
    // Five columns at magnitude 1 plus the one extra pixel.
    EXPECT_EQ(widget->GetWidth(), 6);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    // The mirrored row starts from the source's far edge, one pixel in.
    Ref<ISurface> source = child->GetImage();
    // Cache column 1 takes source column 4 and cache column 5 takes source column 0. Row 1 is
    // compared because the pattern's clear corner pixel lies in row 0.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image->GetPixel(x + 1, 1), source->GetPixel(4 - x, 1)) << x;
}

TEST_F(ZoomTest, PointsReachTheChildUnscaled)
{
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(40, 40));
    widget->SetAnchorLeft(100);
    widget->SetAnchorTop(50);
    widget->SetZoom(2);
    // The offset from the anchor is (20, 20), and dividing by the zoom gives (10, 10).
    EXPECT_EQ(widget->ScreenToClient({120, 70}), (TPoint{10, 10}));
    widget->SetCenterX(20);
    widget->SetCenterY(10);
    // The cache starts 40 and 20 pixels before the anchor.
    EXPECT_EQ(widget->ScreenToClient({120, 70}), (TPoint{30, 20}));
    // The centre is added in child pixels after the division: 20 / 2 + 20 = 30 across and 20 / 2 +
    // 10 = 20 down. The child, asked directly, must arrive at the same point through its owner.
    EXPECT_EQ(widget->GetChildWidget()->ScreenToLocal({120, 70}), (TPoint{30, 20}));
}

TEST_F(ZoomTest, AHugeZoomDrawsNothingAndAllocatesNothing)
{
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(40, 40));
    // Forty pixels at this zoom, and the centre's offset as well, lie far outside the range of
    // int, so the limit has to be applied before any conversion to whole pixels.
    widget->SetZoom(1e30);
    widget->SetCenterX(1e30);
    Ref<TSurface> target = Create<TSurface>();
    target->SetHasAlpha(true);
    target->SetSize(32, 32);
    widget->Draw(target.Get(), 0, 0);
    // Drawn a second time so that the log check below proves the complaint is made once and not on
    // every draw.
    widget->Draw(target.Get(), 0, 0);
    EXPECT_FALSE(widget->PointInside({5, 5}, false));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(target->GetPixel(x, y), 0u);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("too large"));
    // Ends a frame while the transform is still out of range, so that reporting its rectangles is
    // exercised too.
    EndFrame();

    // Back within the limits, the widget draws again.
    widget->SetZoom(1);
    widget->SetCenterX(0);
    widget->Draw(target.Get(), 0, 0);
    // At zoom 1 and centre 0 each child pixel lands on itself, so the target can be compared with
    // the child's picture at the same point.
    EXPECT_EQ(target->GetPixel(1, 1), widget->GetChildWidget()->GetImage()->GetPixel(1, 1));
}

TEST_F(ZoomTest, SmoothingAndTheCentreRepaint)
{
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(8, 8));
    widget->SetZoom(1.5);
    EndFrame();
    widget->GetImage();
    ASSERT_FALSE(widget->GetNeedToRepaint());
    // Toggling whatever the current value is makes sure this is a real change.
    widget->SetSmooth(!widget->GetSmooth());
    EXPECT_TRUE(widget->GetNeedToRepaint());
    EXPECT_TRUE(widget->GetNeedRedraw());
    // Rendering clears the repaint mark and ending the frame settles the redraw, so the next
    // change is seen on its own.
    widget->GetImage();
    EndFrame();
    widget->SetCenterX(0.5);
    EXPECT_TRUE(widget->GetNeedToRepaint());
    EXPECT_TRUE(widget->GetNeedRedraw());
    widget->GetImage();
    // A value that is not finite is refused: the centre stays at 0.5 and the freshly rendered
    // cache is not marked.
    widget->SetCenterX(std::numeric_limits<double>::infinity());
    EXPECT_EQ(widget->GetCenterX(), 0.5);
    EXPECT_FALSE(widget->GetNeedToRepaint());
}

} // namespace
} // namespace glint::test
