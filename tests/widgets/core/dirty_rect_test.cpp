// The end-of-frame report: scripted frames and the screen rectangles each one posts.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace glint::test {
namespace {

using Rects = std::vector<TRect>;

// Scripted changes are made to widgets on a test screen, and the rectangles the screen collects in
// its posted list are compared with exact ones. Two helpers read that list: one runs a frame and
// returns what it posted, the other takes what is already there without running one. The list is
// shared and keeps growing until cleared, so tests first run a settling frame when setup reports
// would mix with the ones they check. Rectangles are left, top, right, bottom in screen
// coordinates, with right and bottom being position plus size.
class DirtyRectTest : public WidgetTest {
protected:
    // The rectangles posted by one frame.
    Rects Frame(int32_t dt = 10)
    {
        // Drops what was posted between frames, for instance by adding a widget, so a test of such
        // an immediate report has to call Posted() before it calls this.
        screen->posted.clear();
        screen->Frame(dt);
        return screen->posted;
    }
    Rects Posted()
    {
        // The copy is taken before the clear, so a second call returns only what was posted since
        // the first.
        Rects posted = screen->posted;
        screen->posted.clear();
        return posted;
    }
};

TEST_F(DirtyRectTest, AddingReportsAtOnceAndAQuietFrameReportsNothing)
{
    screen->Frame(0);
    screen->posted.clear();
    Add(MakeSprite("s", 10, 20, 5, 6, 0xFF0000FFu));
    // No frame runs between the add and this check, so the report comes from the add itself: 10 +
    // 5 = 15 and 20 + 6 = 26.
    EXPECT_EQ(Posted(), (Rects{{10, 20, 15, 26}}));
    EXPECT_EQ(Frame(), Rects{});
}

TEST_F(DirtyRectTest, AWidgetGivenAnOwnerReportsOnceEvenWhenNothingChanged)
{
    Ref<TSceneSprite> sprite = MakeSprite("s", 1, 2, 3, 4, 0);
    // The owner is set by hand and no group holds the sprite, so the test calls EndFrame itself
    // and sees this one widget's report alone.
    sprite->SetOwner(screen.Get());
    sprite->EndFrame(false, false);
    EXPECT_EQ(Posted(), (Rects{{1, 2, 4, 6}}));
    sprite->EndFrame(false, false);
    EXPECT_EQ(Posted(), Rects{});
    sprite->Detach();
}

TEST_F(DirtyRectTest, ScriptedFrames)
{
    Ref<TSceneSprite> sprite = MakeSprite("s", 10, 10, 4, 4, 0xFFFF0000u);
    Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName("g");
    group->SetVisible(true);
    // The group's corner is the offset of its children: inner at (2, 3) with size 6 x 6 lies at
    // (52, 43, 58, 49) on the screen.
    group->SetAnchorLeft(50);
    group->SetAnchorTop(40);
    Add(group);
    Ref<TSceneSprite> inner = MakeSprite("inner", 2, 3, 6, 6, 0xFF00FF00u);
    Add(inner, group.Get());
    Add(sprite);
    screen->Frame(0);
    screen->posted.clear();

    struct Step {
        const char* what;
        std::function<void()> change;
        Rects expected;
    };
    // The steps build on each other, so their order matters: each starts from the place and
    // visibility the one before left. Moving the group from 50 to 60 takes inner, by then at 4,
    // from 54 to 64. The group's bounds equal those of its only child, which is why the same pair
    // is expected twice.
    const Step steps[] = {
        {"move: the old and the new rectangle",
         [&] { sprite->SetAnchorLeft(12.5); },
         {{10, 10, 14, 14}, {12, 10, 16, 14}}},
        {"a half rounds to even", [&] { sprite->SetAnchorLeft(13.5); }, {{12, 10, 16, 14}, {14, 10, 18, 14}}},
        {"hide: the old rectangle once", [&] { sprite->SetVisible(false); }, {{14, 10, 18, 14}}},
        {"and then nothing", [] {}, {}},
        {"moving while hidden reports nothing", [&] { sprite->SetAnchorTop(30); }, {}},
        {"show: the new rectangle", [&] { sprite->SetVisible(true); }, {{14, 30, 18, 34}}},
        {"z change: redrawn where it is", [&] { sprite->SetZ(3); }, {{14, 30, 18, 34}}},
        {"opacity change: redrawn where it is", [&] { sprite->SetTransparentLevel(100); }, {{14, 30, 18, 34}}},
        {"a child of a group reports in screen coordinates",
         [&] { inner->SetAnchorLeft(4); },
         {{52, 43, 58, 49}, {54, 43, 60, 49}}},
        {"a group that moves makes its children post both rectangles, then its own",
         [&] { group->SetAnchorLeft(60); },
         {{54, 43, 60, 49}, {64, 43, 70, 49}, {54, 43, 60, 49}, {64, 43, 70, 49}}},
        {"a hidden group makes its children post their old rectangles",
         [&] { group->SetVisible(false); },
         {{64, 43, 70, 49}, {64, 43, 70, 49}}},
        {"a shown group makes them post their new ones",
         [&] { group->SetVisible(true); },
         {{64, 43, 70, 49}, {64, 43, 70, 49}}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Frame(), step.expected) << step.what;
    }
}

TEST_F(DirtyRectTest, ACachedGroupShowsItsChildrenOnlyAfterItIsInvalidated)
{
    Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName("cached");
    group->SetVisible(true);
    group->SetTransparentLevel(255);
    Add(group);
    Ref<TSceneSprite> inner = MakeSprite("inner", 0, 0, 2, 2, 0xFF0000FFu);
    Add(inner, group.Get());
    group->SetCaching(true);
    ASSERT_NE(group->GetCacheSurface(), nullptr);
    // No frame has run since caching was switched on, so the picture does not wait for one.
    EXPECT_EQ(group->GetCacheSurface()->GetPixel(1, 1), 0xFF0000FFu);
    screen->Frame(0);
    screen->posted.clear();

    inner->Fill(0xFFFF0000u);
    EXPECT_EQ(Frame(), (Rects{{0, 0, 2, 2}})) << "the child still reports";
    EXPECT_EQ(group->GetCacheSurface()->GetPixel(1, 1), 0xFF0000FFu) << "the picture is the old one";
    group->Invalidate();
    EXPECT_EQ(group->GetCacheSurface()->GetPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Frame(), (Rects{{0, 0, 2, 2}, {0, 0, 2, 2}})) << "the child, then the group";
    group->SetCaching(false);
    EXPECT_EQ(group->GetCacheSurface(), nullptr);
}

TEST_F(DirtyRectTest, ACachedGroupWhoseChildMovesReportsWhereItsPictureWasAndIs)
{
    // Two boxes cached as one 10 x 2 picture; one box moving at run time moves the picture's
    // corner, and a box that no longer spans the picture's width must not shrink its rectangle.
    Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName("cached");
    group->SetVisible(true);
    group->SetTransparentLevel(255);
    Add(group);
    Ref<TSceneSprite> left = MakeSprite("left", 0, 0, 2, 2, 0xFF0000FFu);
    Add(left, group.Get());
    Add(MakeSprite("right", 8, 0, 2, 2, 0xFF00FF00u), group.Get());
    group->SetCaching(true);
    EXPECT_EQ(group->GetBounds(), (TRect{0, 0, 10, 2}));
    Frame();

    left->SetAnchorLeft(4);
    Rects posted = Frame();
    EXPECT_EQ(group->GetBounds(), (TRect{4, 0, 14, 2})) << "the picture's size at the children's corner";
    // The children post rectangles of their own in the same frame, so the test looks for the
    // group's two among them instead of comparing the whole list.
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{0, 0, 10, 2})), posted.end());
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{4, 0, 14, 2})), posted.end());
    // Caching off: the picture's old place is posted too.
    group->SetCaching(false);
    posted = Frame();
    // Without the picture the bounds are again the union of the boxes: left now covers 4 to 6 and
    // right 8 to 10, giving 4 to 10.
    EXPECT_EQ(group->GetBounds(), (TRect{4, 0, 10, 2}));
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{4, 0, 14, 2})), posted.end());
}

TEST_F(DirtyRectTest, ANestedGroupsEmptyBoundsStillReportWhenItAppears)
{
    Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName("empty");
    group->SetAnchorLeft(7);
    group->SetAnchorTop(8);
    Add(group);
    Frame();
    group->SetVisible(true);
    // With no children the group has no size, so its rectangle shrinks to the anchor point. It is
    // posted all the same, so an empty rectangle must not be filtered out of the report.
    EXPECT_EQ(Frame(), (Rects{{7, 8, 7, 8}}));
    EXPECT_EQ(group->GetBounds(), (TRect{7, 8, 7, 8}));
}

} // namespace
} // namespace glint::test
