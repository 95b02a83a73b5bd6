// The surface, linked-surface, replicator and rect widgets: what they draw, what they report,
// what they load and save, and the limits on sizes taken from data.
#include <gtest/gtest.h>

#include "visual_fixture.h"
#include "widgets/core/decorate_widget.h"
#include "widgets/visual/rect_widget.h"
#include "widgets/visual/replicator_widget.h"
#include "widgets/visual/surface_widget.h"

namespace glint::test {
namespace {

using SurfaceWidgetTest = VisualTest;

// Tests that build widgets from XML or in code, put them under the root, draw them on a target
// picture and compare pixels, bounds and posted rectangles. Most load a widget, add it, change it
// by setter or by named property, and then call DrawOnTarget, Reports or SaveWidget. Reports hands
// over what was posted since its last call, so a test drains it before the change it wants to see.
// Rectangles are left, top, right, bottom, with the right and bottom edges outside. The linked
// surface alone is driven by whole screen frames, since its picture is taken during a frame.
Ref<TSurfaceWidget> VisibleSurfaceWidget(double left, double top)
{
    Ref<TSurfaceWidget> widget = LoadWidget<TSurfaceWidget>(R"(<widget type="surface_widget" visible="yes"/>)");
    widget->SetAnchorLeft(left);
    widget->SetAnchorTop(top);
    return widget;
}

TEST_F(SurfaceWidgetTest, DrawsThePartOfItsSurfaceThatTheShiftsAndTheSizeName)
{
    TSurfaceWidget* widget = Add(VisibleSurfaceWidget(4, 3));
    // The surface has to be set first: setting it takes over the width and height and clears the
    // shifts, so values given earlier would be lost.
    widget->SetSurface(MakePicture(40, 30, Pattern));
    widget->SetProperty("shiftleft", TVariant(10));
    widget->SetProperty("shifttop", TVariant(5));
    widget->SetProperty("width", TVariant(20));
    widget->SetProperty("height", TVariant(12));
    DrawOnTarget(*widget);
    for (int y = 0; y < target->GetHeight(); ++y)
        for (int x = 0; x < target->GetWidth(); ++x) {
            // The 20 x 12 box at (4, 3) covers columns 4..23 and rows 3..14. Its first pixel shows
            // the surface at (10, 5), and every other one keeps that distance.
            const bool inside = x >= 4 && x < 24 && y >= 3 && y < 15;
            ASSERT_EQ(target->GetPixel(x, y), inside ? Pattern(x - 4 + 10, y - 3 + 5) : kBackground) << x << "," << y;
        }
}

TEST_F(SurfaceWidgetTest, APartReachingPastTheSurfaceDrawsOnlyWhatTheSurfaceHas)
{
    // A 20 x 10 surface shifted by (4, 2): the widget stays 20 x 10, the surface gives 16 x 8.
    TSurfaceWidget* widget = Add(VisibleSurfaceWidget(0, 0));
    widget->SetSurface(MakePicture(20, 10, Pattern));
    widget->SetShiftLeft(4);
    widget->SetShiftTop(2);
    EXPECT_EQ(widget->GetBounds(), (TRect{0, 0, 20, 10}));
    DrawOnTarget(*widget);
    // Target (15, 7) shows surface (15 + 4, 7 + 2) = (19, 9), the last pixel there is. One step
    // right or down lies inside the widget's bounds but past the surface, so the background stays.
    EXPECT_EQ(target->GetPixel(15, 7), Pattern(19, 9));
    EXPECT_EQ(target->GetPixel(16, 7), kBackground);
    EXPECT_EQ(target->GetPixel(15, 8), kBackground);
}

TEST_F(SurfaceWidgetTest, SettingTheSurfaceTakesItsSizeAndResetsTheShifts)
{
    TSurfaceWidget* widget = Add(VisibleSurfaceWidget(0, 0));
    widget->SetSurface(MakePicture(7, 5, Pattern));
    widget->SetShiftLeft(3);
    widget->SetWidth(2);
    // The property route has to do the same as SetSurface: the width of 2 and the shift of 3 set
    // just before both give way to the new 9 x 4 picture.
    widget->SetProperty("surface", TVariant(Ref<ISurface>(MakePicture(9, 4, Pattern))));
    EXPECT_EQ(widget->GetWidth(), 9);
    EXPECT_EQ(widget->GetHeight(), 4);
    EXPECT_EQ(widget->GetShiftLeft(), 0);
    EXPECT_TRUE(widget->GetProperty("surface").ObjectAs<ISurface>());

    // Whatever is not a surface empties the widget.
    for (const TVariant& notASurface : {TVariant("picture"), TVariant(3), TVariant(Ref<IWidget>(root))}) {
        // A fresh surface in each round makes sure that the value under test emptied the widget,
        // and not the round before. The last value is an object of another kind, so holding an
        // object is not enough.
        widget->SetSurface(MakePicture(9, 4, Pattern));
        widget->SetProperty("surface", notASurface);
        EXPECT_EQ(widget->GetSurface(), nullptr);
        EXPECT_EQ(widget->GetWidth(), 0);
        EXPECT_EQ(widget->GetHeight(), 0);
    }
    DrawOnTarget(*widget);
    EXPECT_EQ(target->GetPixel(0, 0), kBackground);
}

TEST_F(SurfaceWidgetTest, FillColorDrawsTheColourThroughTheSurfacesAlpha)
{
    TSurfaceWidget* widget = Add(VisibleSurfaceWidget(2, 2));
    // Even columns are opaque and odd ones have alpha 0. With the widget at x = 2, target column 2
    // is surface column 0 and gets the fill colour, while column 3 is surface column 1 and stays
    // background.
    widget->SetSurface(MakePicture(6, 4, [](int x, int) { return x % 2 == 0 ? 0xFF123456u : 0x00FFFFFFu; }, true));
    widget->SetProperty("fillcolor", TVariant("$FF00FF00"));
    widget->SetProperty("drawmode", TVariant(int32_t{TSurfaceWidget::kFillColor}));
    // A colour goes through a property as a signed 32-bit number, so 0xFF00FF00 reads back as
    // -16711936 even when it was set as text.
    EXPECT_EQ(widget->GetProperty("fillcolor"), TVariant(static_cast<int32_t>(0xFF00FF00u)));
    DrawOnTarget(*widget);
    EXPECT_EQ(target->GetPixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(target->GetPixel(3, 2), kBackground);
    EXPECT_EQ(target->GetPixel(6, 5), 0xFF00FF00u);

    // A draw mode it does not know draws nothing; a colour that does not read is ignored.
    widget->SetProperty("fillcolor", TVariant("green"));
    EXPECT_EQ(widget->GetFillColor(), 0xFF00FF00u);
    // The earlier draw left this pixel green, so the check below also relies on DrawOnTarget
    // starting from a clean background.
    widget->SetProperty("drawmode", TVariant(2));
    DrawOnTarget(*widget);
    EXPECT_EQ(target->GetPixel(2, 2), kBackground);
}

TEST_F(SurfaceWidgetTest, ChangesReportThemselvesOnlyWhenTheValueDiffers)
{
    struct TCase {
        const char* property;
        TVariant value;
        bool reports;
    };
    // The rows come in pairs: first the value the widget already has, then another. The 8 x 5
    // surface supplies the current width and height; the shifts, the fill colour and the draw mode
    // are still 0.
    const TCase cases[] = {
        {"width", TVariant(8), false},          {"width", TVariant(9), true},
        {"height", TVariant(5), false},         {"height", TVariant(2), true},
        {"shiftleft", TVariant(0), false},      {"shiftleft", TVariant(1), true},
        {"shifttop", TVariant(0), false},       {"shifttop", TVariant(3), true},
        {"fillcolor", TVariant("0"), false},    {"fillcolor", TVariant("$FF0000FF"), true},
        {"drawmode", TVariant(0), false},       {"drawmode", TVariant(1), true},
    };
    for (const TCase& c : cases) {
        TSurfaceWidget* widget = Add(VisibleSurfaceWidget(3, 3));
        widget->SetSurface(MakePicture(8, 5, Pattern));
        (void)Reports();
        widget->SetProperty(c.property, c.value);
        EXPECT_EQ(!Reports().empty(), c.reports) << c.property << " = " << c.value.ToText();
        // The widget of this row must leave the root, or it could still post reports in the next
        // one. Whatever its removal posts is drained there before the property is set.
        root->GetWidgets()->Clear();
    }
}

TEST_F(SurfaceWidgetTest, LoadsAndSavesItsDrawModeAndFillColour)
{
    Ref<TSurfaceWidget> widget =
        LoadWidget<TSurfaceWidget>(R"(<widget type="surface_widget" drawmode="fillcolor" fillcolor="$80FF0000"/>)");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetDrawMode(), TSurfaceWidget::kFillColor);
    EXPECT_EQ(widget->GetFillColor(), 0x80FF0000u);
    Ref<IHierStorage> saved = SaveWidget(*widget);
    EXPECT_EQ(ReadTextAttr(saved.Get(), "drawmode", ""), "fillcolor");
    // The colour is loaded as "$" and hex digits but saved as a signed decimal number: 0x80FF0000
    // becomes -2130771968.
    EXPECT_EQ(ReadTextAttr(saved.Get(), "fillcolor", ""), std::to_string(static_cast<int32_t>(0x80FF0000u)));

    Ref<TSurfaceWidget> plain = LoadWidget<TSurfaceWidget>(R"(<widget type="surface_widget"/>)");
    saved = SaveWidget(*plain);
    // The default draw mode is left out of the saved data, while the fill colour is written even
    // when it is 0.
    EXPECT_EQ(ReadTextAttr(saved.Get(), "drawmode", "absent"), "absent");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "fillcolor", ""), "0");
}

TEST_F(SurfaceWidgetTest, DetachingDropsTheSurface)
{
    // This reference keeps the widget alive after the root lets go of it, so its surface can still
    // be asked for.
    Ref<TSurfaceWidget> widget = VisibleSurfaceWidget(0, 0);
    Add(widget);
    widget->SetSurface(MakePicture(4, 4, Pattern));
    root->GetWidgets()->Delete(TVariant(0));
    EXPECT_EQ(widget->GetSurface(), nullptr);
}

// --- linked surface -----------------------------------------------------------------------------

TEST_F(SurfaceWidgetTest, ALinkedSurfaceMirrorsTheSnapshotOfItsWidgetEveryFrame)
{
    TSceneSprite* source = Add(MakeSprite("source", 10, 10, 4, 3, 0xFF00AA00u));
    // The path starts at the linked widget itself: ".." leads to the root and "source" to the
    // sibling, so both must hang under the root before the first frame.
    Ref<TLinkedSurfaceWidget> linked = LoadWidget<TLinkedSurfaceWidget>(
        R"(<widget type="linked_surface_widget" name="mirror" visible="yes" linked_widget_name="../source"/>)");
    ASSERT_TRUE(linked);
    linked->SetAnchorLeft(30);
    linked->SetAnchorTop(20);
    Add(linked);
    screen->Frame(10);
    ASSERT_TRUE(linked->GetSurface());
    EXPECT_EQ(linked->GetWidth(), 4);
    EXPECT_EQ(linked->GetHeight(), 3);
    EXPECT_EQ(linked->GetSurface()->GetPixel(3, 2), 0xFF00AA00u);

    source->Fill(0xFFAA0000u);
    screen->Frame(10);
    EXPECT_EQ(linked->GetSurface()->GetPixel(0, 0), 0xFFAA0000u);
    // Taken anew, the picture is reported every frame, even when nothing changed.
    screen->posted.clear();
    screen->Frame(10);
    EXPECT_NE(std::find(screen->posted.begin(), screen->posted.end(), (TRect{30, 20, 34, 23})), screen->posted.end());

    // A path that finds nothing keeps the last picture.
    linked->SetProperty("linked_widget_name", TVariant("../nobody"));
    // The new path is kept and saved even though it leads nowhere; only the picture and its size
    // stay from the old one.
    EXPECT_EQ(linked->GetProperty("linked_widget_name"), TVariant("../nobody"));
    screen->Frame(10);
    EXPECT_EQ(linked->GetWidth(), 4);
    Ref<IHierStorage> saved = SaveWidget(*linked);
    EXPECT_EQ(ReadTextAttr(saved.Get(), "linked_widget_name", ""), "../nobody");
}

// --- replicator ---------------------------------------------------------------------------------

Ref<TReplicatorWidget> LoadReplicator(std::string_view attributes, std::string_view child)
{
    return LoadWidget<TReplicatorWidget>(std::string(R"(<widget type="replicator_widget" visible="yes" )") +
                                         std::string(attributes) + "><widgets>" + std::string(child) +
                                         "</widgets></widget>");
}

TEST_F(SurfaceWidgetTest, AReplicatorDrawsItsChildColumnByColumnIgnoringItsAnchorAndVisibility)
{
    Ref<TReplicatorWidget> replicator = LoadReplicator(
        R"(cols="3" rows="2")",
        R"(<widget type="scene_sprite" width="20" height="10" color="$FF3366CC" anchor_left="7" anchor_top="5"/>)");
    ASSERT_TRUE(replicator);
    Add(replicator);
    auto* sprite = dynamic_cast<TSceneSprite*>(replicator->GetChildWidget());
    ASSERT_TRUE(sprite);
    // The child's XML does not make it visible, yet all six copies are drawn. Its anchor of (7, 5)
    // does not count either: the grid begins at the replicator's own corner and spans 3 * 20 by 2
    // * 10.
    EXPECT_FALSE(sprite->GetVisible());
    EXPECT_EQ(replicator->GetWidth(), 60);
    EXPECT_EQ(replicator->GetHeight(), 20);
    EXPECT_EQ(replicator->GetBounds(), (TRect{0, 0, 60, 20}));
    DrawOnTarget(*replicator);
    EXPECT_EQ(sprite->drawCount, 6);
    for (int y = 0; y < target->GetHeight(); ++y)
        for (int x = 0; x < target->GetWidth(); ++x)
            ASSERT_EQ(target->GetPixel(x, y), x < 60 && y < 20 ? 0xFF3366CCu : kBackground) << x << "," << y;
    EXPECT_EQ(replicator->GetProperty("cols"), TVariant(3));
    Ref<IHierStorage> saved = SaveWidget(*replicator);
    EXPECT_EQ(ReadTextAttr(saved.Get(), "rows", ""), "2");
}

TEST_F(SurfaceWidgetTest, AReplicatorWithoutAChildIsEmpty)
{
    Ref<TReplicatorWidget> replicator = LoadWidget<TReplicatorWidget>(R"(<widget type="replicator_widget" cols="4"/>)");
    EXPECT_EQ(replicator->GetWidth(), 0);
    EXPECT_EQ(replicator->GetHeight(), 0);
    EXPECT_EQ(replicator->GetRows(), 1);
    // Nothing is compared here: drawing without a child only has to return.
    replicator->Draw(target.Get(), 0, 0);
}

TEST_F(SurfaceWidgetTest, AReplicatorsBoundsHoldWhatItsChildDrawsBeyondItsSize)
{
    // A behaviour widget 5 x 5 whose picture lies at (2, 1) from its anchor.
    Ref<TBehaviourWidget> wrapper = Create<TBehaviourWidget>();
    // The grid steps by the wrapper's size of 5, while each picture begins 2 right of and 1 below
    // its cell. The second copy therefore covers columns 10 + 5 + 2 = 17 to 21 and rows 11 to 15,
    // which pushes the bounds out to 22 and 16.
    wrapper->SetChildWidget(MakeSprite("box", 2, 1, 5, 5, 0xFFFFFFFFu));
    Ref<TReplicatorWidget> replicator = LoadReplicator(R"(cols="2" rows="1" anchor_left="10" anchor_top="10")", "");
    replicator->SetChildWidget(wrapper);
    Add(replicator);
    EXPECT_EQ(replicator->GetBounds(), (TRect{10, 10, 22, 16}));
    DrawOnTarget(*replicator);
    EXPECT_EQ(target->GetPixel(21, 15), 0xFFFFFFFFu);
    // This point is inside the bounds but above and left of the first copy, so it has to stay
    // background.
    EXPECT_EQ(target->GetPixel(11, 10), kBackground);
}

TEST_F(SurfaceWidgetTest, AReplicatorDrawsOnlyTheCopiesThatMeetTheSurface)
{
    Ref<TReplicatorWidget> replicator =
        LoadReplicator(R"(cols="1000" rows="1000")", R"(<widget type="scene_sprite" width="4" height="4" color="$FF00FF00"/>)");
    auto* sprite = dynamic_cast<TSceneSprite*>(replicator->GetChildWidget());
    // The copies at x = -10 + 4 i meet columns 0..63 for i = 2..18, rows 0..47 for j = 0..11.
    replicator->Draw(target.Get(), -10, 0);
    // The count shows that the other copies of the million are skipped and not merely clipped.
    // Copy i = 2 covers columns -2..1 and i = 18 covers 62..65, so both still touch the target; i
    // = 1 ends at -3 and does not.
    EXPECT_EQ(sprite->drawCount, 17 * 12);
    EXPECT_EQ(target->GetPixel(0, 0), sprite->GetColour());
    EXPECT_EQ(target->GetPixel(63, 47), sprite->GetColour());
}

TEST_F(SurfaceWidgetTest, AReplicatorGridBeyondThePictureLimitsIsRefusedWithALine)
{
    Ref<TReplicatorWidget> loaded = LoadReplicator(R"(cols="20000" rows="2")", "");
    EXPECT_EQ(loaded->GetCols(), 1);
    EXPECT_EQ(loaded->GetRows(), 1);
    EXPECT_TRUE(log.Contains("refused"));

    struct TCase {
        int32_t cols, rows;
        bool accepted;
    };
    // There is a limit on each side as well as on the product: 16385 x 1 is a small grid but too
    // wide, while 16384 x 2049 has 16384 copies too many. Zero is accepted as an empty grid, and a
    // negative count is refused.
    const TCase cases[] = {
        {16384, 2048, true}, // 2^25 copies, the most
        {16384, 2049, false}, {16385, 1, false}, {-1, 1, false}, {0, 5, true},
    };
    for (const TCase& c : cases) {
        Ref<TReplicatorWidget> replicator = LoadReplicator("", "");
        log.ClearLines();
        replicator->SetProperty("rows", TVariant(c.rows));
        // The rows are already in place when this runs, so the product is tested with both values.
        // A refused call keeps the old count and writes a line, which is why accepted cases must
        // leave the log empty.
        replicator->SetProperty("cols", TVariant(c.cols));
        const bool accepted = replicator->GetCols() == c.cols && replicator->GetRows() == c.rows;
        EXPECT_EQ(accepted, c.accepted) << c.cols << " x " << c.rows;
        EXPECT_EQ(log.Lines().empty(), c.accepted) << c.cols << " x " << c.rows;
    }
}

TEST_F(SurfaceWidgetTest, AReplicatorReportsWhenItsChildChangesEvenAHiddenOne)
{
    Ref<TReplicatorWidget> replicator = LoadReplicator(
        R"(cols="2" rows="2" anchor_left="5" anchor_top="5")", R"(<widget type="scene_sprite" width="3" height="3"/>)");
    Add(replicator);
    auto* sprite = dynamic_cast<TSceneSprite*>(replicator->GetChildWidget());
    EXPECT_FALSE(Reports().empty()); // the first report
    // A second call with no change between must find nothing, or the checks below could pass on
    // leftovers.
    EXPECT_TRUE(Reports().empty());
    sprite->Fill(0xFF00FF00u);
    std::vector<TRect> posted = Reports();
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{5, 5, 11, 11})), posted.end());
    // A larger child posts the old grid and the new one.
    sprite->SetWidth(4);
    posted = Reports();
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{5, 5, 11, 11})), posted.end());
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{5, 5, 13, 11})), posted.end());
    replicator->SetProperty("cols", TVariant(3));
    posted = Reports();
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{5, 5, 17, 11})), posted.end());
}

// --- rect ---------------------------------------------------------------------------------------

TEST_F(SurfaceWidgetTest, ARectFillsItsBoxWithItsColour)
{
    Ref<TRectWidget> rect = LoadWidget<TRectWidget>(
        R"(<widget type="rect_widget" visible="yes" width="10" height="6" anchor_left="2" anchor_top="1" color="$FFCC8844"/>)");
    ASSERT_TRUE(rect);
    Add(rect);
    DrawOnTarget(*rect);
    for (int y = 0; y < target->GetHeight(); ++y)
        for (int x = 0; x < target->GetWidth(); ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 1 && y < 7;
            ASSERT_EQ(target->GetPixel(x, y), inside ? 0xFFCC8844u : kBackground) << x << "," << y;
        }

    (void)Reports();
    // Setting the colour it already has posts nothing. The transparent colour below does post,
    // because the pixels drawn before have to be taken away.
    rect->SetProperty("color", TVariant("$FFCC8844"));
    EXPECT_TRUE(Reports().empty());
    rect->SetProperty("color", TVariant("$00FFFFFF")); // fully transparent
    EXPECT_FALSE(Reports().empty());
    DrawOnTarget(*rect);
    EXPECT_EQ(target->GetPixel(2, 1), kBackground);
    Ref<IHierStorage> saved = SaveWidget(*rect);
    // The fallback of 1 differs from the expected colour, so an attribute missing from the saved
    // data would fail the check.
    EXPECT_EQ(ReadColorAttr(saved.Get(), "color", 1), 0x00FFFFFFu);
}

TEST_F(SurfaceWidgetTest, ARectDrawsNothingWithoutAnEngineOrBeyondThePictureLimits)
{
    Ref<TRectWidget> rect = LoadWidget<TRectWidget>(
        R"(<widget type="rect_widget" visible="yes" width="20000" height="20000" color="$FFFFFFFF"/>)");
    Add(rect);
    DrawOnTarget(*rect);
    // The second draw shows that a size beyond the limits is logged once and not again on every
    // draw.
    DrawOnTarget(*rect);
    EXPECT_EQ(target->GetPixel(0, 0), kBackground);
    EXPECT_EQ(log.Lines().size(), 1u);

    // The size is brought within the limits first, so that the absent engine is the only thing
    // left to stop the drawing.
    rect->SetWidth(4);
    rect->SetHeight(4);
    screen->SetEngine(nullptr);
    DrawOnTarget(*rect);
    EXPECT_EQ(target->GetPixel(0, 0), kBackground);
}

} // namespace
} // namespace glint::test
