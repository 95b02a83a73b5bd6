// What every transform widget shares: the cache rendered lazily and again after the child
// reports, the child's rectangles stopping at the widget, hit tests on the cache's alpha, and
// a widget without child, engine or owner drawing nothing.
#include <gtest/gtest.h>

#include "transform_fixture.h"
#include "widgets/transform/rotate_widget.h"

namespace glint::test {
namespace {

using TransformWidgetTest = TransformTest;

// The test counts the child's own draws and reads a cache pixel, so both a needless render and a
// missed one show.
TEST_F(TransformWidgetTest, TheCacheIsRenderedAgainOnlyAfterTheChildReports)
{
    Ref<TSceneSprite> child = MakeSprite("child", 0, 0, 4, 4, 0xFF102030u);
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(child);
    widget->SetZoom(2);
    EndFrame();
    Ref<TSurface> target = Create<TSurface>();
    target->SetSize(16, 16);
    widget->Draw(target.Get(), 0, 0);
    // Whatever the first draw cost is the baseline; the second draw must come from the cache and
    // add nothing to it.
    const int draws = child->drawCount;
    widget->Draw(target.Get(), 0, 0);
    EXPECT_EQ(child->drawCount, draws);
    ASSERT_TRUE(widget->GetCacheSurface());
    // At zoom 2 the 4 x 4 child covers about 8 x 8 cache pixels, so (3, 3) lies well inside, away
    // from the smoothed edges.
    EXPECT_EQ(widget->GetCacheSurface()->GetPixel(3, 3), 0xFF102030u);

    child->Fill(0xFF405060u);
    widget->Draw(target.Get(), 0, 0);
    EXPECT_EQ(widget->GetCacheSurface()->GetPixel(3, 3), 0xFF102030u)
        << "the change shows once the child has reported it";
    // Empties the list so that the count below covers this one frame's reports.
    screen->posted.clear();
    EndFrame();
    EXPECT_TRUE(widget->GetInvalidated());
    ASSERT_EQ(screen->posted.size(), 2u) << "the widget's own rectangles, not the child's";
    EXPECT_EQ(screen->posted[1], widget->GetBounds());
    widget->Draw(target.Get(), 0, 0);
    EXPECT_EQ(widget->GetCacheSurface()->GetPixel(3, 3), 0xFF405060u);
}

TEST_F(TransformWidgetTest, NeedToRepaintIsAPropertyThatAlsoAsksForARedraw)
{
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(4, 4));
    EndFrame();
    // Rendering the cache clears the mark, which gives the property a known false to start from.
    widget->GetImage();
    EXPECT_EQ(widget->GetProperty("need_to_repaint").ToBool(), false);
    widget->SetProperty("need_to_repaint", TVariant(true));
    EXPECT_EQ(widget->GetProperty("need_to_repaint").ToBool(), true);
    EXPECT_TRUE(widget->GetNeedRedraw());
    // A rectangle the child posts only marks the cache.
    widget->InvalidateRect({1000, 1000, 1001, 1001});
    EXPECT_TRUE(screen->posted.empty() || screen->posted.back() != (TRect{1000, 1000, 1001, 1001}));
}

TEST_F(TransformWidgetTest, OnlyOpaquePartsOfTheTransformedChildAreHit)
{
    // The pattern's top-right pixel is transparent.
    Ref<TZoomWidget> widget = MakeAround<TZoomWidget>(PatternSprite(4, 4));
    widget->SetMouseStop(true);
    // Nearest sampling copies whole source pixels, so alpha is 0 or 255 and the hit edges are
    // exact.
    widget->SetSmooth(false);
    widget->SetAnchorLeft(20);
    widget->SetAnchorTop(10);
    widget->SetZoom(2);
    // With the anchor at (20, 10) and zoom 2 each child pixel covers 2 x 2 screen pixels. The
    // clear pixel (3, 0) therefore takes x 26 to 27 and y 10 to 11, while (28, 18) falls just past
    // the 8 x 8 picture.
    struct Case {
        TPoint point;
        bool hit;
    } cases[] = {
        {{20, 10}, true},  {{27, 17}, true}, {{26, 11}, false}, {{27, 10}, false},
        {{25, 11}, true},  {{28, 18}, false}, {{19, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widget->PointInside(c.point, false), c.hit) << c.point.x << ", " << c.point.y;
        // The tree's lookup has to agree with the widget's own answer for the same point.
        EXPECT_EQ(root->WidgetAt(c.point) == Ref<IWidget>(widget), c.hit) << c.point.x << ", " << c.point.y;
    }
    // Hiding turns the answer to false only when the second argument is false; with true the
    // visibility is not considered.
    widget->SetVisible(false);
    EXPECT_FALSE(widget->PointInside({20, 10}, false));
    EXPECT_TRUE(widget->PointInside({20, 10}, true));
}

TEST_F(TransformWidgetTest, WithoutChildEngineOrOwnerNothingIsDrawn)
{
    Ref<TSurface> target = Create<TSurface>();
    target->SetSize(8, 8);
    // A null child makes MakeAround skip SetChildWidget, so this widget sits in the tree with
    // nothing to turn.
    Ref<TRotateWidget> empty = MakeAround<TRotateWidget>(nullptr, "empty");
    empty->SetAngle(45);
    empty->Draw(target.Get(), 0, 0);
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_FALSE(empty->PointInside({0, 0}, true));

    // Created without MakeAround, so it has a child but was never added to the root.
    Ref<TRotateWidget> detached = Create<TRotateWidget>();
    detached->SetChildWidget(MakeSprite("c", 0, 0, 4, 4, 0xFFFFFFFFu));
    detached->SetTransparentLevel(255);
    detached->Draw(target.Get(), 2, 2);
    EXPECT_EQ(detached->GetImage(), nullptr);

    Ref<TRotateWidget> engineless = MakeAround<TRotateWidget>(MakeSprite("c", 0, 0, 4, 4, 0xFFFFFFFFu));
    // The engine goes after the widget has joined the tree, so here child and owner are both
    // present and the engine alone is lacking.
    screen->SetEngine(nullptr);
    engineless->Draw(target.Get(), 2, 2);
    // All three widgets drew into this one target, so a single sweep at the end covers them.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(target->GetPixel(x, y), 0u);
    // Drawing nothing in these states is ordinary and must not be logged.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TransformWidgetTest, TheTransformsLoadByTypeKeyWithTheirChild)
{
    const char* keys[] = {"smooth_move_widget", "zoom_widget", "rotate_widget", "rotate_widget_timed"};
    for (const char* key : keys) {
        // Loaded through the shared base type, so it is the type key in the XML that picks the
        // class.
        Ref<TTransformWidget> widget = LoadWidget<TTransformWidget>(
            std::string(R"(<widget type=")") + key +
            R"(" visible="yes"><widgets><widget type="scene_sprite" width="3" height="2"/></widgets></widget>)");
        ASSERT_TRUE(widget) << key;
        ASSERT_TRUE(widget->GetChildWidget()) << key;
        EXPECT_EQ(TypeKeyOf(*widget), key);
        Ref<IHierStorage> saved = ParseStorage("<widget/>");
        widget->SaveToStorage(saved.Get());
        // The storage began as an empty element, so the one "widgets" entry comes from this save.
        EXPECT_EQ(saved->GetChildCount("widgets"), 1) << key;
    }
}

} // namespace
} // namespace glint::test
