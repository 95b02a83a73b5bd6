// The contour widget: the outline's coverage around one pixel, the hidden child's outline
// alone, the alpha limit, the colour that waits for the next repaint, and its geometry.
#include <cstdlib>

#include <gtest/gtest.h>

#include "../transform_fixture.h"
#include "widgets/transform/masks/contour_widget.h"

namespace glint::test {
namespace {

using ContourTest = TransformTest;

constexpr uint32_t kChild = 0xFF10C020u;
constexpr uint32_t kOutline = 0xFFF04080u;

// The alpha of the contour around one opaque pixel at offset (dx, dy) from it.
uint32_t AlphaAround(int thickness, int dx, int dy)
{
    // The squared distance sorts the offsets of thickness 2 without roots: (0, 2) gives 4 and is
    // full, (1, 2) gives 5 and takes 204, the corner (2, 2) gives 8 and takes 128.
    const int d2 = dx * dx + dy * dy;
    // With thickness 1 the four pixels sharing a side with the dot are full and the four corners
    // half covered.
    if (thickness == 1) return std::abs(dx) + std::abs(dy) == 1 ? 255 : 128;
    // Thickness 2.
    if (d2 <= 4) return 255;
    return d2 == 5 ? 204 : 128;
}

TEST_F(ContourTest, TheOutlineOfOnePixelFadesInTheCornersOfItsSquare)
{
    for (const int t : {1, 2}) {
        Ref<TContourWidget> widget = MakeAround<TContourWidget>(MakeSprite("dot", 0, 0, 1, 1, kChild), "c");
        widget->SetThickness(t);
        widget->SetContourColor(kOutline);
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        // The dot's one pixel plus the thickness on both sides: 3 or 5. The loops below index by
        // this size, so a wrong one stops the test.
        ASSERT_EQ(image->GetWidth(), 2 * t + 1);
        for (int dy = -t; dy <= t; ++dy)
            for (int dx = -t; dx <= t; ++dx) {
                // The image starts at the outline's corner, which puts the dot itself at (t, t).
                const uint32_t pixel = image->GetPixel(t + dx, t + dy);
                if (dx == 0 && dy == 0) {
                    EXPECT_EQ(pixel, kChild);
                    continue;
                }
                EXPECT_EQ(pixel >> 24, AlphaAround(t, dx, dy)) << "thickness " << t << " at " << dx << ", " << dy;
                // The colour channels stay those of the outline even at alpha 128: coverage goes
                // into the alpha alone and is not multiplied in.
                EXPECT_EQ(pixel & 0xFFFFFF, kOutline & 0xFFFFFF);
            }
        // The next round adds a widget under the same name, so this one has to go first.
        root->GetWidgets()->Delete(TVariant("c"));
    }
}

TEST_F(ContourTest, ThicknessZeroPaintsNothingAndDataIsHeldToTheLimit)
{
    Ref<TContourWidget> widget = MakeAround<TContourWidget>(MakeSprite("dot", 0, 0, 1, 1, kChild));
    widget->SetThickness(0);
    Ref<ISurface> image = widget->GetImage();
    // No margin is added at thickness 0, so the image is the child's single pixel, unchanged.
    ASSERT_EQ(image->GetWidth(), 1);
    EXPECT_EQ(image->GetPixel(0, 0), kChild);

    // One value within the range, one below it that is raised to 0, one above it that is cut to
    // the maximum, and a text that is no number, which leaves 1.
    const struct {
        const char* value;
        int32_t thickness;
    } cases[] = {{"3", 3}, {"-4", 0}, {"1000", TContourWidget::kMaxThickness}, {"x", 1}};
    for (const auto& c : cases) {
        Ref<TContourWidget> loaded =
            LoadWidget<TContourWidget>(std::string(R"(<widget type="contour_widget" contourthickness=")") + c.value + "\"/>");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetThickness(), c.thickness) << c.value;
        // The same text goes in again as a property, so loading and setting have to agree on the
        // limits.
        loaded->SetProperty("contourthickness", TVariant(c.value));
        EXPECT_EQ(loaded->GetThickness(), c.thickness) << c.value;
    }
}

TEST_F(ContourTest, AHiddenChildShowsAsItsOutlineAlone)
{
    // Visibility and showcontour vary independently: the outline follows the flag alone, whether
    // or not the child itself is painted.
    const struct {
        bool visible;
        bool showContour;
        bool child, outline;
    } cases[] = {
        {true, true, true, true},
        {false, true, false, true},
        {true, false, true, false},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        Ref<TSceneSprite> dot = MakeSprite("dot", 0, 0, 2, 2, kChild);
        Ref<TContourWidget> widget = MakeAround<TContourWidget>(dot, "c");
        widget->SetContourColor(kOutline);
        widget->SetShowContour(c.showContour);
        dot->SetVisible(c.visible);
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        // At the default thickness of 1 the child's 2 x 2 box starts at (1, 1), and (0, 1) is the
        // outline pixel to its left. A hidden child leaves its own area empty; the outline does
        // not fill it.
        EXPECT_EQ(image->GetPixel(1, 1), c.child ? kChild : 0u) << c.visible << c.showContour;
        EXPECT_EQ(image->GetPixel(0, 1), c.outline ? kOutline : 0u) << c.visible << c.showContour;
        root->GetWidgets()->Delete(TVariant("c"));
    }
}

TEST_F(ContourTest, PixelsAtOrBelowTheAlphaLimitTakeTheOutline)
{
    // A faint pixel between two opaque ones: if it counts as empty, both neighbours put their full
    // outline on it.
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(3, 1);
    picture->SetHasAlpha(true);
    picture->SetPixel(0, 0, kChild);
    picture->SetPixel(1, 0, 0x28102030u); // alpha 40
    picture->SetPixel(2, 0, kChild);
    for (const uint8_t limit : {uint8_t{0}, uint8_t{40}}) {
        Ref<TSceneSprite> child = MakeSprite("row", 0, 0, 1, 1, 0);
        // The sprite takes the picture's size of 3 x 1 here, in place of the 1 x 1 box it was made
        // with.
        child->SetPicture(picture);
        Ref<TContourWidget> widget = MakeAround<TContourWidget>(child, "c");
        widget->SetContourColor(kOutline);
        widget->SetProperty("alphalimit", TVariant(int32_t{limit}));
        Ref<ISurface> image = widget->GetImage();
        // The middle pixel (1, 0) lies at (2, 1) once the outline's margin is added. Its alpha of
        // 40 is above limit 0, so it stays the child's; at limit 40 it is equal, which already
        // counts as empty.
        EXPECT_EQ(image->GetPixel(2, 1), limit == 0 ? 0x28102030u : kOutline) << int(limit);
        root->GetWidgets()->Delete(TVariant("c"));
    }
}

TEST_F(ContourTest, ANewColourAloneWaitsForTheNextRepaint)
{
    Ref<TContourWidget> widget = MakeAround<TContourWidget>(MakeSprite("dot", 0, 0, 1, 1, kChild));
    widget->SetContourColor(kOutline);
    // Finishing a frame and taking the image settles what the setup had asked for, so the flags
    // checked below come from the new colour alone.
    EndFrame();
    widget->GetImage();
    widget->SetProperty("contourcolor", TVariant("$FF0000FF"));
    EXPECT_EQ(widget->GetContourColor(), 0xFF0000FFu);
    // The property answers a signed integer, so the colour reads as -16776961 with the same bits.
    EXPECT_EQ(widget->GetProperty("contourcolor").ToInt(), static_cast<int32_t>(0xFF0000FFu));
    EXPECT_TRUE(widget->GetNeedRedraw());
    EXPECT_FALSE(widget->GetNeedToRepaint());
    // Without a repaint the image already made is handed out again, still in the old colour.
    EXPECT_EQ(widget->GetImage()->GetPixel(0, 1), kOutline);
    widget->SetProperty("contourcolor", TVariant("not a colour"));
    EXPECT_EQ(widget->GetContourColor(), 0xFF0000FFu);
    widget->SetProperty("showcontour", TVariant(true));
    EXPECT_FALSE(widget->GetNeedToRepaint()) << "unchanged";
    // A repaint asked for by hand is what finally brings the waiting colour into the image.
    widget->SetNeedToRepaint(true);
    EXPECT_EQ(widget->GetImage()->GetPixel(0, 1), 0xFF0000FFu);
}

TEST_F(ContourTest, TheBoundsAreTheChildsGrownByTheThickness)
{
    Ref<TContourWidget> widget = MakeAround<TContourWidget>(MakeSprite("box", 3, 2, 6, 4, kChild));
    widget->SetThickness(2);
    widget->SetAnchorLeft(10.5);
    widget->SetAnchorTop(20);
    // The left edge is 10.5 - 2 = 8.5, which rounds down to 8, and the width is 6 + 2 * 2 = 10, so
    // the right edge is 18. The child's own anchor of (3, 2) plays no part.
    EXPECT_EQ(widget->GetBounds(), (TRect{8, 18, 18, 26}));
    EXPECT_EQ(widget->GetWidth(), 10);
    EXPECT_EQ(widget->GetHeight(), 8);
    EXPECT_EQ(widget->GetLeft(), 8.5);
    EndFrame();
    // Forgets the rectangles posted so far, so that only those of the thickness change are
    // counted.
    screen->posted.clear();
    widget->SetThickness(3);
    EndFrame();
    ASSERT_EQ(screen->posted.size(), 2u) << "the old and the new rectangle";
    EXPECT_EQ(screen->posted[0], (TRect{8, 18, 18, 26}));
    EXPECT_EQ(screen->posted[1], (TRect{7, 17, 19, 27}));

    Ref<TContourWidget> empty = MakeAround<TContourWidget>(nullptr, "empty");
    empty->SetAnchorLeft(4.5);
    // Without a child there is nothing to grow: the size stays zero despite the default thickness,
    // and 4.5 rounds down to 4.
    EXPECT_EQ(empty->GetBounds(), (TRect{4, 0, 4, 0}));
}

} // namespace
} // namespace glint::test
