// The widget tree: paths, bounds of groups, hit tests and the coordinate conversions through
// nested groups, drawing and caching, decorate and behaviour widgets.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "widgets/core/decorate_widget.h"
#include "widgets/core/widget_path.h"

namespace glint::test {
namespace {

// The group comes back visible, stopping the mouse and opaque, but outside any tree: the caller
// has to Add it. Tests that need another state switch that one setting off afterwards.
Ref<TVisualGroupWidget> MakeGroup(std::string_view name, double left, double top)
{
    Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName(std::string(name));
    group->SetAnchorLeft(left);
    group->SetAnchorTop(top);
    group->SetVisible(true);
    group->SetMouseStop(true);
    group->SetTransparentLevel(255);
    return group;
}

// The cut falls at the first slash, and a leading slash is a step of its own: "//x" gives "/" and
// "/x", so the second slash becomes the head of the next split. "a" and "a/" give the same result,
// so a trailing slash is lost.
TEST(WidgetPathTest, SplitAtTheFirstSlash)
{
    struct Case {
        const char* path;
        const char* head;
        const char* rest;
    };
    const Case cases[] = {
        {"", "", ""},          {"a", "a", ""},     {"a/b/c", "a", "b/c"}, {"/x", "/", "x"},
        {"/", "/", ""},        {"//x", "/", "/x"}, {"a/", "a", ""},       {"../z", "..", "z"},
        {"window:/n", "window:", "n"},
    };
    for (const Case& c : cases) {
        const TWidgetPathSplit split = SplitWidgetPath(c.path);
        EXPECT_EQ(split.head, c.head) << c.path;
        EXPECT_EQ(split.rest, c.rest) << c.path;
    }
    // Plain digits become a number, which picks a child by index; other text stays a name. A minus
    // sign keeps "-1" a name, and 99999999999 stays text because it lies beyond the 32-bit maximum
    // of 2147483647.
    EXPECT_EQ(ChildKeyOf("12"), TVariant(12));
    EXPECT_EQ(ChildKeyOf("x1"), TVariant("x1")) << "no hexadecimal steps";
    EXPECT_EQ(ChildKeyOf("-1"), TVariant("-1"));
    EXPECT_EQ(ChildKeyOf("99999999999"), TVariant("99999999999"));
}

// The tree is root > outer > inner > a and b, with "top" directly in the root. With the anchors
// rounded, a covers (110, 70) to (120, 80) on the screen and b covers (130, 75) to (140, 85). The
// tests below count on these numbers.
class TreeTest : public WidgetTest {
protected:
    // Two anchors lie on halves so that rounding matters. The order of the Add calls counts as
    // well: a goes in before b, which makes it the child that "../0" finds.
    TreeTest()
    {
        outer = MakeGroup("outer", 100.5, 50);
        inner = MakeGroup("inner", 10, 20.5);
        a = MakeSprite("a", 0, 0, 10, 10, 0xFFFF0000u);
        b = MakeSprite("b", 20, 5, 10, 10, 0xFF00FF00u);
        Add(outer);
        Add(inner, outer.Get());
        Add(a, inner.Get());
        Add(b, inner.Get());
        Add(MakeSprite("top", 0, 0, 1, 1, 0));
    }
    Ref<TVisualGroupWidget> outer;
    Ref<TVisualGroupWidget> inner;
    Ref<TSceneSprite> a;
    Ref<TSceneSprite> b;
};

// Each path is followed from b. An empty path and "." stay there, ".." climbs to the owner, and
// "window:" jumps to the root from any depth. A step that finds nothing ends the search with null,
// as "../7" does because inner holds two children.
TEST_F(TreeTest, FindWidgetFollowsPaths)
{
    struct Case {
        const char* path;
        IWidget* expected;
    };
    const Case cases[] = {
        {"", b.Get()},
        {".", b.Get()},
        {"./.", b.Get()},
        {"..", inner.Get()},
        {"../a", a.Get()},
        {"../0", a.Get()},
        {"../../inner/b", b.Get()},
        {"window:/outer/inner/a", a.Get()},
        {"window:/top", root->FindWidget("top").Get()},
        {"window:", root.Get()},
        {"../missing", nullptr},
        {"../a/deeper", nullptr},
        {"../7", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(b->FindWidget(c.path).Get(), c.expected) << c.path;
    // Detached, b has neither an owner to climb to nor a root to jump to, so both kinds of path
    // give an empty reference.
    b->Detach();
    EXPECT_FALSE(b->FindWidget(".."));
    EXPECT_FALSE(b->FindWidget("window:/top"));
}

// A path begins with the screen and lists the names down to the widget. A widget without a name
// adds no step, so its path equals its owner's and cannot tell the two apart.
TEST_F(TreeTest, PathsOfWidgetsAndOwners)
{
    EXPECT_EQ(WidgetPathOf(*b), "screen/root/outer/inner/b");
    EXPECT_EQ(inner->GetPath(), "screen/root/outer/inner");
    Ref<TSceneSprite> nameless = MakeSprite("", 0, 0, 1, 1, 0);
    Add(nameless, inner.Get());
    EXPECT_EQ(WidgetPathOf(*nameless), "screen/root/outer/inner");
}

// The first child covers 100 to 110 by 50 to 60 and the second 120 to 130 by 55 to 65, which makes
// the union 30 wide and 15 high. The gap between them belongs to the bounds too.
TEST_F(TreeTest, GroupBoundsAreTheUnionOfTheVisibleChildren)
{
    Ref<TVisualGroupWidget> group = MakeGroup("g", 100, 50);
    Add(group);
    EXPECT_EQ(group->GetBounds(), (TRect{100, 50, 100, 50})) << "no visible child: empty at the anchor";
    Add(MakeSprite("first", 0, 0, 10, 10, 0), group.Get());
    Add(MakeSprite("second", 20, 5, 10, 10, 0), group.Get());
    // Counted in, this sprite would pull the left edge to 50 and the top to 0, so the expected
    // bounds prove that it is skipped.
    Ref<TSceneSprite> hidden = MakeSprite("hidden", -50, -50, 5, 5, 0);
    hidden->SetVisible(false);
    Add(hidden, group.Get());
    EXPECT_EQ(group->GetBounds(), (TRect{100, 50, 130, 65}));
    EXPECT_EQ(group->GetLeft(), 100);
    EXPECT_EQ(group->GetWidth(), 30);
    EXPECT_EQ(group->GetHeight(), 15);
    EXPECT_EQ(group->GetProperty("width"), TVariant(30));
}

// Each anchor is rounded by itself before the sum, and halves go to the even number: 100.5 becomes
// 100 and 20.5 becomes 20. Rounding the sum instead could move a child by a pixel.
TEST_F(TreeTest, CoordinatesThroughNestedGroupsSubtractEveryRoundedAnchor)
{
    // outer (100.5 -> 100, 50), inner (10, 20.5 -> 20): a's screen origin lies at (110, 70).
    EXPECT_EQ(a->ScreenToLocal({0, 0}), (TPoint{-110, -70}));
    // Client coordinates count from the group's own anchor: 115 - 100 - 10 = 5 and 75 - 50 - 20 =
    // 5. For outer just its own anchor is taken off, which leaves (15, 25).
    EXPECT_EQ(inner->ScreenToClient({115, 75}), (TPoint{5, 5}));
    EXPECT_EQ(outer->ScreenToClient({115, 75}), (TPoint{15, 25}));
    // Bounds are in the owner's coordinates: the children's union of 30 by 15 is moved by inner's
    // rounded anchor (10, 20), and outer's anchor plays no part.
    EXPECT_EQ(inner->GetBounds(), (TRect{10, 20, 40, 35}));
    // This frame flushes what building the tree reported, so that the list cleared next receives
    // nothing but the move of b.
    screen->Frame(0);
    screen->posted.clear();
    b->SetAnchorTop(6);
    screen->Frame(0);
    // A move reports the old place first and then the new one, both in screen coordinates. The top
    // goes from 50 + 20 + 5 = 75 to 76.
    EXPECT_EQ(screen->posted, (std::vector<TRect>{{130, 75, 140, 85}, {130, 76, 140, 86}}));
}

// A point goes down through the groups to the child with the highest z that contains it and stops
// the mouse. Hit tests include the right and bottom edges, whereas drawing leaves them out.
TEST_F(TreeTest, HitTestsFindTheTopmostChildThatStopsTheMouse)
{
    a->SetMouseStop(true);
    b->SetMouseStop(true);
    Ref<TSceneSprite> over = MakeSprite("over", 5, 5, 10, 10, 0);
    over->SetMouseStop(true);
    // The sprite covers (115, 75) to (125, 85) on the screen and shares the corner around (116,
    // 76) with a. The higher z makes it win there.
    over->SetZ(1);
    Add(over, inner.Get());
    struct Case {
        const char* what;
        TPoint point;
        IWidget* expected;
    };
    const Case cases[] = {
        {"a alone", {111, 71}, a.Get()},
        {"the topmost of two", {116, 76}, over.Get()},
        {"the right and bottom edges belong", {140, 85}, b.Get()},
        {"just outside", {141, 85}, nullptr},
        {"between children", {136, 71}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(screen->WidgetAt(c.point).Get(), c.expected) << c.what;

    // The point (122, 82) lies past a's edges at 120 and 80 and left of b at 130, so once this
    // sprite lets the mouse through nothing is left to take it.
    over->SetMouseStop(false);
    EXPECT_EQ(screen->WidgetAt({116, 76}).Get(), a.Get()) << "a child that does not stop the mouse is passed";
    EXPECT_FALSE(screen->WidgetAt({122, 82})) << "... and stops nothing where it alone lies";
    // The element repeats the name, flags and anchors that inner already has, so the geometry used
    // by the checks stays the same and returnselfbypos is what changes the answer.
    Ref<IHierStorage> element = ParseStorage(R"(<widget name="inner" visible="yes" mousestop="yes" )"
                                             R"(anchor_left="10" anchor_top="20.5" returnselfbypos="yes"/>)");
    inner->Load(element.Get());
    EXPECT_EQ(screen->WidgetAt({122, 82}).Get(), inner.Get()) << "returnselfbypos: the group itself";
    // PointInside takes a point in the owner's coordinates, so inner's rounded anchor (10, 20) is
    // added to the local point (5, 5). The second argument, when true, lets a hidden group answer
    // as well, as the last two checks show.
    EXPECT_TRUE(inner->PointInside({5 + 10, 5 + 20}, false));
    inner->SetMouseStop(false);
    EXPECT_FALSE(screen->WidgetAt({111, 71})) << "a group that does not stop the mouse hides its children";
    inner->SetVisible(false);
    EXPECT_FALSE(inner->PointInside({15, 25}, false));
    EXPECT_TRUE(inner->PointInside({15, 25}, true));
}

// Opaque black.
Ref<TSurface> Canvas(int width, int height)
{
    Ref<TSurface> canvas = Create<TSurface>();
    canvas->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) canvas->ScanLine(y)[x] = 0xFF000000u;
    return canvas;
}

// Both visible sprites are 3 by 3. low fills x 2 to 4 and y 2 to 4, high fills x 2 to 4 and y 3 to
// 5, so row 2 shows low alone and the rows they share show high.
TEST_F(TreeTest, GroupsDrawTheirVisibleChildrenInZOrderAtTheRoundedAnchors)
{
    Ref<TVisualGroupWidget> group = MakeGroup("g", 0.5, 1.5);
    Ref<TSceneSprite> low = MakeSprite("low", 1.5, 0, 3, 3, 0xFFFF0000u);
    Ref<TSceneSprite> high = MakeSprite("high", 2.5, 1, 3, 3, 0xFF0000FFu);
    // high is added before low, so insertion order would paint low on top. The expected colours
    // therefore depend on z.
    high->SetZ(1);
    Ref<TSceneSprite> hidden = MakeSprite("hidden", 0, 0, 8, 8, 0xFFFFFFFFu);
    hidden->SetVisible(false);
    Add(group);
    Add(high, group.Get());
    Add(low, group.Get());
    Add(hidden, group.Get());
    Ref<TSurface> canvas = Canvas(8, 8);
    group->Draw(canvas.Get(), 0, 2); // anchor 0.5 rounds to 0, 1.5 to 2
    // low at x 2 (1.5 -> 2), y 2; high at x 2 (2.5 -> 2), y 3, above low.
    EXPECT_EQ(canvas->GetPixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(canvas->GetPixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(canvas->GetPixel(4, 5), 0xFF0000FFu);
    // Column 5 is the first one past both sprites: a sprite of width 3 starting at 2 ends before
    // 5.
    EXPECT_EQ(canvas->GetPixel(5, 2), 0xFF000000u);
    EXPECT_EQ(canvas->GetPixel(0, 0), 0xFF000000u) << "the hidden child draws nothing";
}

// The dirty rectangle ends at (112, 72) and overlaps a, which starts at (110, 70), by two pixels
// each way. It misses b at (130, 75), so b is skipped without a call to its Draw.
TEST_F(TreeTest, ChildrenOutsideTheDirtyRegionAreNotAskedToDraw)
{
    Ref<TSurface> canvas = Canvas(200, 120);
    canvas->AddDirtyRect({0, 0, 112, 72});
    a->drawCount = 0;
    b->drawCount = 0;
    outer->Draw(canvas.Get(), 100, 50);
    EXPECT_EQ(a->drawCount, 1);
    EXPECT_EQ(b->drawCount, 0);
    // The dirty rectangles go first so that the clip rectangle alone decides. A surface without
    // dirty rectangles limits nothing, as the tests that draw on a fresh canvas show.
    canvas->ClearDirtyRects();
    canvas->SetClipRect(true, {0, 0, 5, 5});
    outer->Draw(canvas.Get(), 100, 50);
    EXPECT_EQ(a->drawCount, 1) << "nor outside the clip rectangle";
}

// The uncached drawing made first serves as the reference. With the group at 2, the left child
// starts at (3, 3) and the right one at (6, 4), as 4.5 rounds to 4 and 1.5 to 2. A picture taken
// at unrounded positions would be off by a pixel.
TEST_F(TreeTest, ACachingGroupDrawsItsPictureAtItsOwnOpacity)
{
    // Anchors on halves: the cached picture must land exactly where the children would.
    Ref<TVisualGroupWidget> group = MakeGroup("cached", 2.5, 2.5);
    Add(group);
    Add(MakeSprite("left", 1, 1, 3, 2, 0xFFFF0000u), group.Get());
    Add(MakeSprite("right", 4.5, 1.5, 3, 3, 0xFF00FF00u), group.Get());
    Ref<TSurface> plain = Canvas(16, 12);
    group->Draw(plain.Get(), 2, 2);
    group->SetCaching(true);
    Ref<TSurface> cached = Canvas(16, 12);
    group->Draw(cached.Get(), 2, 2);
    // The picture is blended where the children were copied: channels may differ by one.
    const auto near = [](uint32_t p, uint32_t q) {
        // The four 8-bit channels are compared one at a time, since a difference of one in a high
        // channel is a large difference between whole pixel values.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>(p >> shift & 0xFF), b = static_cast<int>(q >> shift & 0xFF);
            if (a - b > 1 || b - a > 1) return false;
        }
        return true;
    };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(near(cached->GetPixel(x, y), plain->GetPixel(x, y)))
                << x << ", " << y << ": " << std::hex << cached->GetPixel(x, y) << " " << plain->GetPixel(x, y);

    // Level 128 of 255 over black leaves about half of the red. That may come out as 0x80 or 0x7F,
    // and the tolerance of one accepts both.
    group->SetTransparentLevel(128);
    Ref<TSurface> faded = Canvas(16, 12);
    group->Draw(faded.Get(), 2, 2);
    EXPECT_TRUE(near(faded->GetPixel(3, 3), 0xFF7F0000u)) << std::hex << faded->GetPixel(3, 3) << ": half the red";
    // The level stays at 128 here, yet the red returns in full: the group's own opacity is applied
    // to the cached picture, not passed on to the children.
    group->SetCaching(false);
    Ref<TSurface> uncached = Canvas(16, 12);
    group->Draw(uncached.Get(), 2, 2);
    EXPECT_EQ(uncached->GetPixel(3, 3), 0xFFFF0000u) << "without caching the children draw at their own";
}

// The cached picture needs the engine. Without one the group does not fall back to drawing its
// children: the pixel at (111, 71), inside a, stays black.
TEST_F(TreeTest, WithoutAnEngineThereIsNoSnapshotAndACachingGroupDrawsNothing)
{
    screen->SetEngine(nullptr);
    outer->SetCaching(true);
    EXPECT_EQ(outer->GetCacheSurface(), nullptr);
    EXPECT_FALSE(a->GetImage());
    Ref<TSurface> canvas = Canvas(200, 100);
    outer->Draw(canvas.Get(), 100, 50);
    EXPECT_EQ(canvas->GetPixel(111, 71), 0xFF000000u);
}

TEST_F(TreeTest, RestartPauseAndInvalidateReachEveryChild)
{
    // The clocks have to move away from 0 first, or the check after Restart would pass without any
    // effect.
    screen->Frame(30);
    outer->Pause();
    EXPECT_TRUE(a->GetPaused());
    EXPECT_TRUE(inner->GetPaused());
    outer->Resume();
    EXPECT_FALSE(b->GetPaused());
    outer->Restart();
    EXPECT_EQ(a->GetCurrentTime(), 0);
    // Resuming and restarting may have left reports behind, so this frame flushes them before the
    // reports of Invalidate are counted. Those are one for each widget, although a and b lie
    // within inner.
    screen->Frame(0);
    screen->posted.clear();
    outer->Invalidate();
    screen->Frame(0);
    EXPECT_EQ(screen->posted.size(), 4u) << "a, b, inner and outer; the root was not invalidated";
}

// The behaviour widget sits at (10, 10) and its child of 4 by 5 at (2, 3), which puts the child at
// (12, 13) to (16, 18) on the screen.
class DecorateTest : public WidgetTest {
protected:
    DecorateTest()
    {
        decorate = Create<TBehaviourWidget>();
        decorate->SetName("decorate");
        decorate->SetVisible(true);
        decorate->SetMouseStop(true);
        decorate->SetAnchorLeft(10);
        decorate->SetAnchorTop(10);
        Add(decorate);
        child = MakeSprite("child", 2, 3, 4, 5, 0xFF00FFFFu);
        child->SetMouseStop(true);
        decorate->SetChildWidget(child);
    }
    Ref<TBehaviourWidget> decorate;
    Ref<TSceneSprite> child;
};

// FindWidget hands back the one child whatever name is asked for. Time reaches the child through
// the decorate widget, so a paused child stands at 10 while its owner goes on to 20.
TEST_F(DecorateTest, ItsChildRunsThroughItAndAPausedChildStandsWhileItRuns)
{
    EXPECT_EQ(child->GetOwner(), decorate.Get());
    EXPECT_EQ(decorate->FindWidget("anything").Get(), child.Get());
    screen->Frame(10);
    EXPECT_EQ(child->GetCurrentTime(), 10);
    child->SetPaused(true);
    screen->Frame(10);
    EXPECT_EQ(decorate->GetCurrentTime(), 20);
    EXPECT_EQ(child->GetCurrentTime(), 10);
    // A frame has to pass before the check, since that is when a group would drop a dead child.
    child->SetDead(true);
    screen->Frame(10);
    EXPECT_EQ(decorate->GetChildWidget(), child.Get()) << "a decorate widget keeps even a dead child";
}

// The bounds are the child's, moved by the widget's own anchor: 10 + 2 = 12 and 10 + 3 = 13. The
// same sum gives the place where Draw paints the child.
TEST_F(DecorateTest, ABehaviourWidgetHasItsChildsGeometryAndDrawsIt)
{
    EXPECT_EQ(decorate->GetBounds(), (TRect{12, 13, 16, 18}));
    EXPECT_EQ(decorate->GetWidth(), 4);
    EXPECT_EQ(screen->WidgetAt({13, 14}).Get(), child.Get());
    Ref<TSurface> canvas = Canvas(20, 20);
    decorate->Draw(canvas.Get(), 10, 10);
    EXPECT_EQ(canvas->GetPixel(12, 13), 0xFF00FFFFu);
    EXPECT_EQ(canvas->GetPixel(16, 13), 0xFF000000u);
    screen->Frame(0);
    screen->posted.clear();
    // One move gives four reports: old and new rectangle from the child, then the same pair from
    // the behaviour widget, whose own bounds moved along with the child.
    child->SetAnchorLeft(3);
    screen->Frame(0);
    EXPECT_EQ(screen->posted, (std::vector<TRect>{{12, 13, 16, 18}, {13, 13, 17, 18}, {12, 13, 16, 18},
                                                  {13, 13, 17, 18}}))
        << "the child reports, then the behaviour widget its own";
}

// A widget that held itself or one of its owners would close a ring in the tree, and any walk down
// through it would not end. Each refusal leaves the child unset and logs one line.
TEST_F(DecorateTest, ItselfOrAnOwnerIsRefusedAsItsChild)
{
    Ref<TDecorateWidget> wrapper = Create<TDecorateWidget>();
    wrapper->SetName("wrapper");
    Add(wrapper);
    Ref<TDecorateWidget> nested = Create<TDecorateWidget>();
    nested->SetName("nested");
    wrapper->SetChildWidget(nested);
    log.ClearLines();
    for (IWidget* refused : {static_cast<IWidget*>(nested.Get()), static_cast<IWidget*>(wrapper.Get()),
                             static_cast<IWidget*>(root.Get())})
        nested->SetChildWidget(Ref<IWidget>(refused));
    EXPECT_EQ(nested->GetChildWidget(), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
    // The same through data: a redefined param that hands the widget its owner.
    Ref<IWidget> loaded = LoadWidget(R"(<widget type="scene_sprite" name="x"/>)");
    Ref<TDecorateWidget> viaData = Create<TDecorateWidget>();
    Ref<IHierStorage> element = ParseStorage(R"(<widget name="via_data" redefinedparams="\widget=owner"/>)");
    viaData->Load(element.Get());
    // Clearing the log after Load ties the expected message to Add: the param can yield an owner
    // once the widget has one.
    log.ClearLines();
    Add(viaData);
    EXPECT_EQ(viaData->GetChildWidget(), nullptr);
    EXPECT_TRUE(log.Contains("is refused as its child"));
    // A full pass over the tree has to come to an end, which it could not do with a ring in it.
    screen->Frame(10);
}

// A decorate widget has room for one child, so it takes the first entry inside widgets. The second
// is dropped on loading and is missing from the saved text as well.
TEST_F(DecorateTest, LoadsAndSavesItsChildInsideWidgets)
{
    EnsureWidgetClasses();
    // The type name in the XML is known through this key, so it has to exist before the widget is
    // loaded.
    const TScopedTypeKey key = TScopedTypeKey::Of<TBehaviourWidget>("test_behaviour");
    Ref<IWidget> loaded = LoadWidget(R"(<widget type="test_behaviour" name="d"><widgets>)"
                                     R"(<widget type="scene_sprite" name="first" width="2"/>)"
                                     R"(<widget type="scene_sprite" name="second"/></widgets></widget>)");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->FindWidget("x")->GetName(), "first");
    EXPECT_EQ(loaded->GetProperty("widget").ObjectAs<IWidget>()->GetName(), "first");
    const std::string text = WidgetToXmlText(loaded.Get());
    EXPECT_NE(text.find(R"(<widgets><widget name="first" type="scene_sprite")"), std::string::npos) << text;
    EXPECT_EQ(text.find("second"), std::string::npos) << text;
}

} // namespace
} // namespace glint::test
