// The scroll area: the part of the child its view shows and where points reach the child, for
// shifts within, beyond and before the child, views larger than the child and views of size 0.
#include <gtest/gtest.h>

#include "../transform_fixture.h"
#include "widgets/transform/masks/scroll_area_widget.h"

namespace glint::test {
namespace {

using ScrollAreaTest = TransformTest;

// Each case sets a view over a child, reads back the shifts in use, and then checks the bounds,
// the mapping of a point and the pixels against those shifts.
TEST_F(ScrollAreaTest, TheViewShowsTheShiftedPartOfTheChild)
{
    struct Case {
        int viewW, viewH, childW, childH;
        int shiftLeft, shiftTop;
        int usedLeft, usedTop; // the shifts in use
    };
    // The largest shift is the child's size less the view's: 300 - 100 = 200 across and 200 - 50 =
    // 150 down, so 250, 400 becomes 200, 150. Where that difference is negative the shift is 0. A
    // view of size 0 over a 60 x 40 child leaves room for 30, 10 unchanged.
    const Case cases[] = {
        {100, 50, 300, 200, 120, 30, 120, 30},
        {100, 50, 300, 200, 0, 0, 0, 0},
        {100, 50, 300, 200, 200, 150, 200, 150},
        {100, 50, 300, 200, 250, 400, 200, 150}, // beyond the far edges
        {100, 50, 300, 200, -20, -1, 0, 0},
        {100, 50, 60, 40, 30, 10, 0, 0},          // a child smaller than the view
        {0, 0, 60, 40, 30, 10, 30, 10},
        {100, 50, 0, 0, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        // The empty child is a plain sprite, which may have no image at all; the pixel check below
        // then expects 0 everywhere.
        Ref<TSceneSprite> child = c.childW > 0 ? PatternSprite(c.childW, c.childH) : MakeSprite("child", 0, 0, 0, 0, 0);
        Ref<TScrollAreaWidget> widget = MakeAround<TScrollAreaWidget>(child, "area");
        widget->SetAnchorLeft(40);
        widget->SetAnchorTop(30);
        widget->SetAreaWidth(c.viewW);
        widget->SetAreaHeight(c.viewH);
        // The view's size is set before the shifts, so the limits in force are those of the case.
        widget->SetProperty("shiftleft", TVariant(c.shiftLeft));
        widget->SetProperty("shifttop", TVariant(c.shiftTop));
        const std::string what = "view " + std::to_string(c.viewW) + " child " + std::to_string(c.childW) +
                                 " shift " + std::to_string(c.shiftLeft) + ", " + std::to_string(c.shiftTop);
        EXPECT_EQ(widget->GetProperty("shiftleft").ToInt(), c.usedLeft) << what;
        EXPECT_EQ(widget->GetProperty("shifttop").ToInt(), c.usedTop) << what;
        // The bounds follow the anchor and the view's size, and the child's size has no part in
        // them. Screen point (50, 35) lies (10, 5) inside the view, which in the first case is
        // (130, 35) in the child.
        EXPECT_EQ(widget->GetBounds(), (TRect{40, 30, 40 + c.viewW, 30 + c.viewH})) << what;
        // A point of the view reaches the child shifted back.
        EXPECT_EQ(child->ScreenToLocal({50, 35}), (TPoint{10 + c.usedLeft, 5 + c.usedTop})) << what;
        Ref<ISurface> image = widget->GetImage();
        // A view without area may give no image or one of width 0; either will do.
        if (c.viewW == 0) {
            EXPECT_TRUE(!image || image->GetWidth() == 0) << what;
        } else {
            ASSERT_TRUE(image) << what;
            Ref<ISurface> source = child->GetImage();
            // With the 60 x 40 child the loop runs past the child's edge, so it relies on GetPixel
            // accepting points outside the surface.
            for (int y = 0; y < c.viewH; ++y)
                for (int x = 0; x < c.viewW; ++x)
                    ASSERT_EQ(image->GetPixel(x, y), source ? source->GetPixel(x + c.usedLeft, y + c.usedTop) : 0u)
                        << what << " at " << x << ", " << y;
        }
        // Removing the widget by name leaves the root free for the next case, which uses the same
        // name.
        root->GetWidgets()->Delete(TVariant("area"));
    }
}

// The first frame and the GetImage call use up the repaint and the reports of the setup, and
// clearing the list drops what was posted, so what follows comes from the shift alone.
TEST_F(ScrollAreaTest, AShiftOrSizeChangeReportsAndRepaints)
{
    Ref<TScrollAreaWidget> widget = MakeAround<TScrollAreaWidget>(PatternSprite(300, 200));
    widget->SetAreaWidth(100);
    widget->SetAreaHeight(50);
    EndFrame();
    widget->GetImage();
    screen->posted.clear();
    widget->SetShiftLeft(10);
    EXPECT_TRUE(widget->GetNeedToRepaint());
    EndFrame();
    EXPECT_EQ(screen->posted.size(), 2u);
    // A negative size is held at 0, and the width and height properties work on the view's size,
    // not the child's.
    widget->SetAreaWidth(-30);
    EXPECT_EQ(widget->GetWidth(), 0);
    EXPECT_EQ(widget->GetProperty("width").ToInt(), 0);
    widget->SetProperty("height", TVariant(70));
    EXPECT_EQ(widget->GetHeight(), 70);
}

// The height of -5 is held at 0 and saved as 0. The last argument of ReadTextAttr marks an absent
// attribute, so the final check shows that a shift left at its default is not written.
TEST_F(ScrollAreaTest, LoadingAndSaving)
{
    Ref<TScrollAreaWidget> widget = LoadWidget<TScrollAreaWidget>(
        R"(<widget type="scrollarea_widget" width="100" height="-5" shiftleft="120"><widgets>)"
        R"(<widget type="scene_sprite" width="300" height="200"/></widgets></widget>)");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetWidth(), 100);
    EXPECT_EQ(widget->GetHeight(), 0);
    EXPECT_EQ(widget->GetShiftLeft(), 120);
    Ref<IHierStorage> saved = ParseStorage("<widget/>");
    widget->SaveToStorage(saved.Get());
    EXPECT_EQ(ReadTextAttr(saved.Get(), "width", "-"), "100");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "height", "-"), "0");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "shiftleft", "-"), "120");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "shifttop", "-"), "-");
}

} // namespace
} // namespace glint::test
