// The cut sector widget: which offsets lie in a sector, the sector cleared from the child's
// picture, angles loaded through the setters, angles that are not finite, and its geometry.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "../transform_fixture.h"
#include "widgets/transform/masks/cut_sector_widget.h"

namespace glint::test {
namespace {

using CutSectorTest = TransformTest;

// The y axis points down, so positive angles turn clockwise. The start belongs to the sector and
// the end does not: in [0, 90) the offset (1, 0) is inside and (0, 1) is outside.
TEST(CutSectorInSectorTest, AnglesGrowClockwiseFromThePlusXAxis)
{
    struct Case {
        double dx, dy, start, end;
        bool in;
    };
    // Besides the plain quarters, the table holds the edge cases. An end before the start, as in
    // 90 to 0, is an empty sector and does not wrap round, and equal angles are empty too. A range
    // of 0 to 360 still takes (0, -1), whose angle may also be read as -90. The offsets with y at
    // 0.001 and -0.001 fall just before and just after 180.
    const Case cases[] = {
        {1, 0, -45, 45, true},    {1, -0.5, -45, 45, true}, {0, 1, -45, 45, false},  {-1, 0, -45, 45, false},
        {1, 1, 0, 90, true},      {1, -1, 0, 90, false},    {0, 1, 0, 90, false},    {1, 0, 0, 90, true},
        {0, -1, -90, 0, true},    {1, -1, -90, 0, true},    {1, 0, -90, 0, false},   {-1, -1, -90, 0, false},
        {-1, 1, 0, 360, true},    {0, -1, 0, 360, true},    {1, 1, 90, 0, false},    {1, 1, 30, 30, false},
        {-1, 0, 90, 270, true},   {-1, 0.001, 90, 180, true}, {-1, -0.001, 90, 180, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCutSectorWidget::InSector(c.dx, c.dy, c.start, c.end), c.in)
            << "(" << c.dx << ", " << c.dy << ") in [" << c.start << ", " << c.end << ")";
}

TEST_F(CutSectorTest, TheSectorIsClearedFromTheChildsPicture)
{
    const struct {
        double start, end;
        int cleared; // of the 10 x 10 pixels about the centre (5, 5)
        // A pixel of (-1, -1) means there is none to look at: the full circle keeps no pixel and
        // the empty sector clears none.
        TPoint clearedPixel, keptPixel;
    } cases[] = {
        {0, 360, 100, {0, 0}, {-1, -1}},
        {90, 0, 0, {-1, -1}, {0, 0}},
        // Up from the centre's column to the right, the centre's row not included: 5 x 5.
        {-90, 0, 25, {7, 2}, {2, 7}},
        // Right of the centre's column down to the row, the row and the centre included.
        {0, 90, 21, {7, 7}, {7, 2}},
    };
    for (const auto& c : cases) {
        Ref<TCutSectorWidget> widget = MakeAround<TCutSectorWidget>(MakeSprite("box", 0, 0, 10, 10, 0xFF3080C0u), "s");
        widget->SetCenterX(5);
        widget->SetCenterY(5);
        widget->SetStartAngle(c.start);
        widget->SetEndAngle(c.end);
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        int cleared = 0;
        // For 0 to 90, columns 6 to 9 by rows 5 to 9 give 20 pixels, and the centre, whose angle
        // counts as 0, makes 21. The column below the centre lies at 90, the excluded end, and is
        // kept.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) cleared += image->GetPixel(x, y) == 0;
        EXPECT_EQ(cleared, c.cleared) << c.start << " " << c.end;
        if (c.clearedPixel.x >= 0) {
            EXPECT_EQ(image->GetPixel(c.clearedPixel.x, c.clearedPixel.y), 0u);
        }
        if (c.keptPixel.x >= 0) {
            EXPECT_EQ(image->GetPixel(c.keptPixel.x, c.keptPixel.y), 0xFF3080C0u);
        }
        root->GetWidgets()->Delete(TVariant("s"));
    }
}

// This differs from an empty sector, which keeps the whole child: here nothing of it is left. A
// bare range test would not do that for NaN, since comparisons with it are false and no pixel
// would be cleared.
TEST_F(CutSectorTest, AnglesThatAreNotFiniteDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double start, end;
    } cases[] = {{nan, 90}, {0, nan}, {-inf, 0}, {0, inf}};
    for (const auto& c : cases) {
        Ref<TCutSectorWidget> widget = MakeAround<TCutSectorWidget>(MakeSprite("box", 0, 0, 6, 6, 0xFF3080C0u), "s");
        widget->SetProperty("startangle", TVariant(c.start));
        widget->SetProperty("endangle", TVariant(c.end));
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(image->GetPixel(x, y), 0u) << c.start << " " << c.end;
        // The point (2, 2) lies within the 6 x 6 box, so it is the angles that make the hit test
        // fail as well.
        EXPECT_FALSE(widget->PointInside({2, 2}, false));
        root->GetWidgets()->Delete(TVariant("s"));
    }
}

TEST_F(CutSectorTest, LoadedAnglesGoThroughTheSettersAndTheChildIsPlacedAsItLies)
{
    // The child carries an anchor of its own and centery is left out, so the checks below can tell
    // whether either one matters.
    Ref<TCutSectorWidget> widget = LoadWidget<TCutSectorWidget>(
        R"(<widget type="cutsector_widget" name="s" visible="yes" anchor_left="20" anchor_top="10" centerx="2.5" )"
        R"(startangle="-90" endangle="45"><widgets><widget type="scene_sprite" visible="yes" anchor_left="3" )"
        R"(anchor_top="4" width="8" height="6"/></widgets></widget>)");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetStartAngle(), -90);
    EXPECT_EQ(widget->GetEndAngle(), 45);
    EXPECT_EQ(widget->GetCenterX(), 2.5);
    // Loading has to leave the widget waiting for a repaint, since no image has been made with
    // these angles yet.
    EXPECT_TRUE(widget->GetNeedToRepaint());
    Add(widget);
    // The child's bounds start at the widget's anchor.
    EXPECT_EQ(widget->GetBounds(), (TRect{20, 10, 28, 16}));
    Ref<IHierStorage> saved = ParseStorage("<widget/>");
    widget->SaveToStorage(saved.Get());
    EXPECT_EQ(ReadTextAttr(saved.Get(), "startangle", "-"), "-90");
    // The fallback "-" would show a missing attribute, so this proves that centery is written even
    // at 0, though the source never named it.
    EXPECT_EQ(ReadTextAttr(saved.Get(), "centery", "-"), "0");
}

} // namespace
} // namespace glint::test
