/*
 * Checks the path functions, which turn a time into a point, through small XML functions built as
 * text and loaded like real data. Helpers write the parameter cells, wrap them in an element, then
 * load, attach and prepare the function; a walk helper asks for points at given times. The tests
 * cover straight, accelerating, arc, curve, composite and child-computed paths, with their lengths
 * and bounds. Others cover very late times, missing durations and faulty data, where the log and
 * the idle state matter as much as the point.
 */
#include "widgets/functions/path_functions.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <ostream>

#include <gtest/gtest.h>

#include "function_test_support.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::LoadFunction;
using test::Space;
using test::StaticDef;

// Results, time, and the column 2 cells from (2, 0) on (start, end, duration, length, ...).
std::string PathDefs(std::initializer_list<float> column2, std::string_view more = "")
{
    // The cell arguments are column, row and value, so x and y are the results in column 0 and the
    // time sits alone at (1, 0). Tests put 0 in the length cell where they expect it to be
    // computed.
    std::string defs = StaticDef("x", 0, 0, 0) + StaticDef("y", 0, 1, 0) + StaticDef("time", 1, 0, 0);
    int row = 0;
    // Names follow the row: p4 is the duration, p5 the length, and p6 on belong to the kind of
    // path. The comma keeps the increment inside the loop body, so name and row agree.
    for (float value : column2) defs += StaticDef("p" + std::to_string(row), 2, row, value), ++row;
    return defs + std::string(more);
}

// The loop attribute is written only when asked for, so the plain case also tests its absence.
// Children follow the path's own cells and must bring their own functions element.
std::string PathXml(std::string_view type, std::string_view defs, bool loop = false, std::string_view children = "",
                    std::string_view name = "path")
{
    return "<function type=\"" + std::string(type) + "\" name=\"" + std::string(name) + "\"" +
           (loop ? " loop=\"yes\"" : "") + ">" +
           Space(defs) + std::string(children) + "</function>";
}

Ref<IPathFunction> LoadPath(const std::string& xml)
{
    // Returns null when the function loads but is no path. The order counts: tests read length and
    // angles straight after this helper, so Prepare must already have run, and it runs after the
    // owner is set.
    Ref<IPathFunction> path = Query<IPathFunction>(test::LoadFunction(xml));
    if (!path) return nullptr;
    path->SetOwner(nullptr);
    path->Prepare();
    return path;
}

// Arc cells: column 3 radii and angles, (4, 0) the direction.
std::string ArcDefs(float x0, float y0, float x1, float y1, float direction, float cx = 0, float cy = 0)
{
    // Radii and angles start at 0, so any other value read from them later was computed by the
    // path. The centre lands in p6 and p7, after a fixed duration of 1000 and a length of 0.
    return PathDefs({x0, y0, x1, y1, 1000, 0, cx, cy}, StaticDef("r0", 3, 0, 0) + StaticDef("r1", 3, 1, 0) +
                                                           StaticDef("a0", 3, 2, 0) + StaticDef("a1", 3, 3, 0) +
                                                           StaticDef("dir", 4, 0, direction));
}

struct Point {
    int time;
    float x, y;
};

// All points are asked of the same object in the order given, without a reset between them. A list
// that steps back in time therefore also checks that an earlier calculation leaves nothing behind.
void ExpectWalk(IPathFunction& path, std::initializer_list<Point> points, float tolerance = 1e-3f)
{
    for (const Point& p : points) {
        path.CalculateAt(p.time);
        EXPECT_NEAR(path.GetX(), p.x, tolerance) << "time " << p.time;
        EXPECT_NEAR(path.GetY(), p.y, tolerance) << "time " << p.time;
    }
}

TEST(PathFunctionTest, SegmentExtrapolatesWithoutLoopAndWrapsWithIt)
{
    Ref<IPathFunction> once = LoadPath(PathXml("path_segment", PathDefs({0, 0, 100, 50, 1000, 0})));
    ASSERT_TRUE(once);
    // Without a loop the fraction time / duration is not limited: 1500 / 1000 gives 1.5 times the
    // way, (150, 75), and -250 goes a quarter of the way backwards.
    ExpectWalk(*once, {{0, 0, 0}, {250, 25, 12.5f}, {1000, 100, 50}, {1500, 150, 75}, {-250, -25, -12.5f}});
    Ref<IPathFunction> looped = LoadPath(PathXml("path_segment", PathDefs({0, 0, 100, 50, 1000, 0}), true));
    // Looping takes the remainder and keeps its sign: 1250 becomes 250, but -250 stays -250 and
    // gives -25 rather than 75. A whole multiple such as 2000 is the start again, not the end.
    ExpectWalk(*looped, {{1250, 25, 12.5f}, {-250, -25, -12.5f}, {2000, 0, 0}, {999, 99.9f, 49.95f}});
    EXPECT_EQ(once->GetDuration(), 1000);
    EXPECT_FLOAT_EQ(once->GetLength(), std::sqrt(12500.0f));
    TRect bounds;
    once->GetBounds(bounds);
    EXPECT_EQ(bounds, (TRect{0, 0, 100, 50}));
}

// From 2^31 ms (24.8 days) on, a time is still a time: it is not cut to 32 bits.
TEST(PathFunctionTest, TimesBeyondThirtyTwoBitsStillMove)
{
    Ref<IPathFunction> looped = LoadPath(PathXml("path_segment", PathDefs({0, 0, 100, 0, 1000, 0}), true));
    // The remainders are 648, 296 and 776, so the expected x is 64.8, 29.6 and 77.6. A time cut to
    // 32 bits would turn 2^32 and 2^40 into 0 and leave the point at the start.
    for (const int64_t time : {int64_t{1} << 31, int64_t{1} << 32, int64_t{1} << 40}) {
        looped->CalculateAt(time);
        EXPECT_NEAR(looped->GetX(), static_cast<float>(time % 1000) / 10.0f, 1e-3f) << time;
    }
    Ref<IPathFunction> once = LoadPath(PathXml("path_segment", PathDefs({0, 0, 100, 0, 1000, 0})));
    once->CalculateAt(int64_t{1} << 31);
    // 2147483648 ms is 2147483.648 durations of 100 units each. The result is stored in single
    // precision, hence the comparison as floats.
    EXPECT_FLOAT_EQ(once->GetX(), 214748364.8f);
    EXPECT_FALSE(dynamic_cast<TFunction*>(looped.Get())->IsIdle());
    EXPECT_FALSE(dynamic_cast<TFunction*>(once.Get())->IsIdle());
}

// The steps run in double: a square or product beyond the single range on the way is no fault
// when what is stored fits.
TEST(PathFunctionTest, StepsBeyondTheSingleRangeOnTheWayAreNoFault)
{
    // The capture is made before loading, so a complaint from loading or Prepare would be caught
    // as well as one from the calculation.
    test::TLogCapture log;
    Ref<IPathFunction> far =
        LoadPath(PathXml("path_segment_accelerate", PathDefs({0, 0, 1e30f, 0, 1000, 0, 1e7f, 0})));
    // The squared distance is 1e60, far past the single limit of about 3.4e38, while its root 1e30
    // fits again. The point at 1000 ms is speed times time, 1e7 * 1000 = 1e10, along x.
    EXPECT_FLOAT_EQ(far->GetLength(), 1e30f);
    far->CalculateAt(1000);
    EXPECT_FLOAT_EQ(far->GetX(), 1e10f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PathFunctionTest, LoopIsSavedOnlyWhenOn)
{
    for (bool loop : {false, true}) {
        Ref<IFunction> path = LoadFunction(PathXml("path_segment", PathDefs({0, 0, 1, 1, 10, 0}), loop));
        Ref<IHierStorageRoot> saved = NewStorage("function");
        ASSERT_TRUE(SaveToElement(path.Get(), Query<IHierStorage>(saved).Get()));
        EXPECT_EQ(saved->SaveToText().find("loop=\"yes\"") != std::string::npos, loop);
        // The temporary reference from LoadFunction lives until the whole expression ends, so the
        // object still exists when GetLoop runs. Casting to a reference throws if the saved text
        // loads as another kind of function.
        EXPECT_EQ(dynamic_cast<TAbstractPathFunction&>(*LoadFunction(saved->SaveToText())).GetLoop(), loop);
    }
}

TEST(PathFunctionTest, SegmentLengthRoundsTheSquaredDistance)
{
    struct Case {
        float x1, y1, length;
    };
    // The sum of squares is rounded before the root is taken: 1 + 1.44 = 2.44 becomes 2, and 0.09
    // + 0.09 = 0.18 becomes 0. Short segments can thus have no length though their ends differ.
    for (const Case& c : {Case{1, 1, std::sqrt(2.0f)}, Case{1, 1.2f, std::sqrt(2.0f)}, Case{0.3f, 0.3f, 0},
                          Case{3, 4, 5}}) {
        Ref<IPathFunction> path = LoadPath(PathXml("path_segment", PathDefs({0, 0, c.x1, c.y1, 10, 0})));
        EXPECT_FLOAT_EQ(path->GetLength(), c.length) << c.x1 << "," << c.y1;
    }
    Ref<IPathFunction> backwards = LoadPath(PathXml("path_segment", PathDefs({10.5f, -3.5f, -2.5f, 7.6f, 10, 0})));
    TRect bounds;
    backwards->GetBounds(bounds);
    // The ends are given from right to left, yet the box comes out ordered. The halves go 10.5 to
    // 10, -2.5 to -2 and -3.5 to -4, while 7.6 goes to 8.
    EXPECT_EQ(bounds, (TRect{-2, -4, 10, 8})); // each side rounded, halves to even
}

TEST(PathFunctionTest, PathWithoutDurationStandsAtItsEnds)
{
    test::TLogCapture log;
    for (bool loop : {false, true}) {
        Ref<IPathFunction> path = LoadPath(PathXml("path_segment", PathDefs({0, 0, 100, 50, 0, 0}), loop));
        // With a duration of 0 there is no fraction to compute: times before 0 give the start, and
        // 0 and later give the end. Looping must not change this, as a remainder by 0 has no
        // value.
        ExpectWalk(*path, {{-5, 0, 0}, {0, 100, 50}, {700, 100, 50}});
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PathFunctionTest, AcceleratingSegmentCoversDistanceByItsSpeed)
{
    Ref<IPathFunction> path =
        LoadPath(PathXml("path_segment_accelerate", PathDefs({0, 0, 100, 0, 1000, 0, 0, 0.0002f})));
    EXPECT_FLOAT_EQ(path->GetLength(), 100.0f);
    // Distance is speed * t + acceleration * t * t / 2. With 0.0002 that is 100 at 1000 ms, 25 at
    // 500 and 400 at 2000, so this path also runs on past its end.
    ExpectWalk(*path, {{1000, 100, 0}, {500, 25, 0}, {2000, 400, 0}});
    Ref<IPathFunction> steady =
        LoadPath(PathXml("path_segment_accelerate", PathDefs({0, 0, 0, 10, 1000, 0, 0.01f, 0})));
    ExpectWalk(*steady, {{500, 0, 5}});
    // Without length there is no direction: it stays at its start.
    Ref<IPathFunction> still = LoadPath(PathXml("path_segment_accelerate", PathDefs({4, 5, 4, 5, 1000, 0, 1, 1})));
    ExpectWalk(*still, {{500, 4, 5}});
}

TEST(PathFunctionTest, ArcSweepsByDirection)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    Ref<IPathFunction> up = LoadPath(PathXml("path_arc", ArcDefs(10, 0, 0, 10, 1)));
    // The angle goes from 0 to pi / 2 at radius 10, so the length is 10 * pi / 2. Halfway the
    // angle is pi / 4, and both coordinates are 10 * 0.7071.
    EXPECT_NEAR(up->GetLength(), 15.70796f, 1e-4f);
    EXPECT_FLOAT_EQ(up->GetValue("a1"), kPi / 2);
    ExpectWalk(*up, {{0, 10, 0}, {500, 7.0710678f, 7.0710678f}, {1000, 0, 10}});
    TRect bounds;
    up->GetBounds(bounds);
    EXPECT_EQ(bounds, (TRect{0, 0, 10, 10}));

    Ref<IPathFunction> down = LoadPath(PathXml("path_arc", ArcDefs(10, 0, 0, 10, 0)));
    EXPECT_NEAR(down->GetLength(), 47.12389f, 1e-4f);
    // The start angle 0 is raised by a full turn so that the angle can fall from 2 pi to pi / 2.
    // That is three quarters of the circle, 47.12 long, with its middle at 5 pi / 4. It crosses
    // both negative axes, so the box covers the whole circle.
    EXPECT_FLOAT_EQ(down->GetValue("a0"), 2 * kPi);
    ExpectWalk(*down, {{500, -7.0710678f, -7.0710678f}, {1000, 0, 10}});
    down->GetBounds(bounds);
    EXPECT_EQ(bounds, (TRect{-10, -10, 10, 10}));

    // Any other direction keeps the angles as computed: here decreasing.
    Ref<IPathFunction> other = LoadPath(PathXml("path_arc", ArcDefs(0, 10, 10, 0, 2)));
    ExpectWalk(*other, {{500, 7.0710678f, 7.0710678f}});
    // End points at different distances make a spiral; the length counts the start radius.
    Ref<IPathFunction> spiral = LoadPath(PathXml("path_arc", ArcDefs(15, 5, 5, 25, 1, 5, 5)));
    EXPECT_NEAR(spiral->GetLength(), 15.70796f, 1e-4f);
    // Seen from the centre (5, 5) the radius grows from 10 to 20. Halfway it is 15 at 45 degrees,
    // which is 10.6066 on each axis.
    ExpectWalk(*spiral, {{500, 5 + 10.6066017f, 5 + 10.6066017f}});
}

TEST(PathFunctionTest, ArcBoundsStayBoundedForAnglesFromData)
{
    // Angles the data fixes in static cells that Prepare never reaches: no endless walk.
    for (float huge : {1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // The columns are given directly, with radii 1 and the angles in the last two cells. At
        // 1e30 a single float no longer changes when a quarter turn is added, and a NaN fails
        // every ordered comparison, so a loop stepping through angles could not rely on reaching
        // its end.
        Ref<IFunction> arc = test::MakeFunction("path_arc", {{0, 0}, {0}, {0, 0, 1, 1, 10, 0, 0, 0}, {1, 1, -huge, huge}});
        TRect bounds;
        Query<IPathFunction>(arc)->GetBounds(bounds);
        EXPECT_LE(bounds.left, 0) << huge;
        EXPECT_GE(bounds.right, 1) << huge;
    }
}

TEST(PathFunctionTest, BezierFollowsItsControlPoints)
{
    Ref<IPathFunction> straight =
        LoadPath(PathXml("path_bezier", PathDefs({0, 0, 90, 0, 1000, 0, 30, 0, 60, 0})));
    EXPECT_FLOAT_EQ(straight->GetLength(), 90.0f); // control points on the chord
    // The control points lie at one and two thirds of the chord, which makes the motion even: half
    // the time is half the way, 45.
    ExpectWalk(*straight, {{0, 0, 0}, {500, 45, 0}, {1000, 90, 0}});

    // Close to a quarter circle of radius 100 (length 50 pi).
    Ref<IPathFunction> round =
        LoadPath(PathXml("path_bezier", PathDefs({0, 0, 100, 100, 1000, 0, 0, 55.228475f, 44.771525f, 100})));
    EXPECT_NEAR(round->GetLength(), 157.08f, 1.0f);
    // The middle of a cubic curve is (P0 + 3 P1 + 3 P2 + P3) / 8, here about (29.29, 70.71). That
    // is the 45 degree point of the circle around (100, 0).
    ExpectWalk(*round, {{500, 0.125f * (3 * 0 + 3 * 44.771525f + 100), 0.125f * (3 * 55.228475f + 3 * 100 + 100)}});
    TRect bounds;
    round->GetBounds(bounds);
    // A curve gives a default rectangle, unlike segments and arcs, so a caller cannot take these
    // bounds as its extent.
    EXPECT_EQ(bounds, TRect{});
}

TEST(PathFunctionTest, BezierWithAZeroChordIsMeasuredQuickly)
{
    struct Case {
        const char* what;
        std::initializer_list<float> cells;
        float low, high;
    };
    // A curve is never longer than the lines through its control points, which gives the upper
    // limits: 100 + 100 + 141.4 for the loop, and 0.5 + 0.6 + 0.5 for the wiggle, with some room.
    const Case cases[] = {
        {"a loop back to its start", {0, 0, 0, 0, 1000, 0, 100, 0, 100, 100}, 100, 342},
        {"a single point", {5, 5, 5, 5, 1000, 0, 5, 5, 5, 5}, 0, 0},
        {"a wiggle below one unit", {0, 0, 0.2f, 0, 1000, 0, 0.4f, 0.3f, -0.2f, 0.3f}, 0, 2},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        Ref<IPathFunction> path = LoadPath(PathXml("path_bezier", PathDefs(c.cells)));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(path->GetLength(), c.low) << c.what;
        EXPECT_LE(path->GetLength(), c.high) << c.what;
        EXPECT_LT(took, std::chrono::seconds(1)) << c.what; // a bound on the work, not a speed test
    }
}

// A composite of two 1000 ms segments (0,0)-(100,0) and (100,0)-(100,100), end point (100, 100).
std::string TwoLegs(bool loop = false, std::string_view between = "")
{
    const std::string legs =
        "<functions>" + PathXml("path_segment", PathDefs({0, 0, 100, 0, 1000, 0}), false, "", "leg1") +
        std::string(between) + PathXml("path_segment", PathDefs({100, 0, 100, 100, 1000, 0}), false, "", "leg2") +
        "</functions>";
    // The composite's own duration and length are written as 0, so the 2000 ms and 200 units
    // expected later can only come from the legs.
    return PathXml("path_composite", PathDefs({0, 0, 100, 100, 0, 0}), loop, legs);
}

TEST(PathFunctionTest, CompositeWalksItsChildrenInTurn)
{
    Ref<IPathFunction> path = LoadPath(TwoLegs());
    ASSERT_TRUE(path);
    EXPECT_EQ(path->GetDuration(), 2000);
    EXPECT_FLOAT_EQ(path->GetLength(), 200.0f);
    // Past the end the composite stands at its end point, while before 0 the first leg runs on
    // backwards to -10. Asking for 500 after 2500 checks that it can return to an earlier leg.
    ExpectWalk(*path, {{0, 0, 0},
                       {999, 99.9f, 0},
                       {1000, 100, 0},
                       {1500, 100, 50},
                       {2000, 100, 100},
                       {2500, 100, 100},
                       {500, 50, 0},
                       {-100, -10, 0}});
    TRect bounds;
    path->GetBounds(bounds);
    EXPECT_EQ(bounds, (TRect{0, 0, 100, 100}));
    Ref<IPathFunction> looped = LoadPath(TwoLegs(true));
    ExpectWalk(*looped, {{2500, 50, 0}, {3999, 100, 99.9f}});
}

TEST(PathFunctionTest, CompositeSkipsChildrenWithoutDurationOrPath)
{
    test::TLogCapture log;
    const std::string between = "<function type=\"function_sum\" name=\"stray\"/>" +
                                PathXml("path_segment", PathDefs({7, 7, 7, 7, 0, 0}), false, "", "zero");
    Ref<IPathFunction> path = LoadPath(TwoLegs(false, between));
    EXPECT_TRUE(log.Contains("\"stray\" is not a path"));
    EXPECT_EQ(path->GetDuration(), 2000);
    // The segment without duration sits at (7, 7), a point that must not show up at the seam: 999
    // still belongs to the first leg and 1000 is already the start of the second.
    ExpectWalk(*path, {{999, 99.9f, 0}, {1000, 100, 0}, {1999, 100, 99.9f}, {2000, 100, 100}});
}

TEST(PathFunctionTest, CompositeWithoutChildrenOrDurationStandsAtItsEnd)
{
    for (bool loop : {false, true}) {
        Ref<IPathFunction> empty = LoadPath(PathXml("path_composite", PathDefs({0, 0, 30, 40, 0, 0}), loop));
        // Even a negative time gives the end point here, whereas a segment without duration gives
        // its start.
        ExpectWalk(*empty, {{0, 30, 40}, {-20, 30, 40}, {5000, 30, 40}});
        TRect bounds;
        empty->GetBounds(bounds);
        EXPECT_EQ(bounds, TRect{});
    }
}

TEST(PathFunctionTest, ArbitraryPathLetsItsChildrenComputeThePoint)
{
    // x := time * 0.1 and y := time + 5, linked to the path's own cells by name.
    const std::string children =
        "<functions><function type=\"function_multiply\" name=\"fx\">" +
        Space("<paramdef name=\"x\" col=\"0\" row=\"0\"/><paramdef name=\"time\" col=\"1\" row=\"0\"/>" +
              StaticDef("k", 1, 1, 0.1f)) +
        "</function><function type=\"function_sum\" name=\"fy\">" +
        Space("<paramdef name=\"y\" col=\"0\" row=\"0\"/><paramdef name=\"time\" col=\"1\" row=\"0\"/>" +
              StaticDef("k", 1, 1, 5)) +
        "</function></functions>";
    Ref<IPathFunction> path = LoadPath(PathXml("path_arbitrary", PathDefs({0, 0, 0, 0, 100, 9}), false, children));
    ExpectWalk(*path, {{100, 10, 105}, {-30, -3, -25}});
    // The length cell was loaded with 9, so reading 0 shows that the stored value is not passed
    // on. The duration of 100 does not limit the times either.
    EXPECT_EQ(path->GetLength(), 0.0f);
}

TEST(PathFunctionTest, FaultsMakeThePathIdle)
{
    struct Case {
        const char* what;
        std::string xml;
        int time;
        const char* logged;
    };
    // For the last two cases the distance between the ends is what leaves the single range: 6e38
    // for the segment and about 4.2e38 for the curve, though each coordinate fits by itself.
    const Case cases[] = {
        {"a time beyond the integer range", PathXml("path_segment", PathDefs({0, 0, 1, 1, 10, 0})), 0,
         "integer range"},
        {"a duration beyond the integer range", PathXml("path_segment", PathDefs({0, 0, 1, 1, 1e20f, 0})), 5,
         "integer range"},
        {"a point out of range", PathXml("path_segment", PathDefs({-3e38f, 0, 3e38f, 0, 10, 0})), 5, "overflow"},
        {"a curve out of range", PathXml("path_bezier", PathDefs({0, 0, 3e38f, 3e38f, 10, 0, 1, 1, 2, 2})), 5,
         "overflow"},
    };
    for (const Case& c : cases) {
        test::TLogCapture log;
        Ref<IPathFunction> path = Query<IPathFunction>(LoadFunction(c.xml));
        path->SetOwner(nullptr);
        // The marker goes in before Prepare, which is why this test does not use LoadPath. Still
        // finding 777 at the end means that neither Prepare nor the calculation wrote a result
        // after the fault.
        path->SetResult(0, 777.0f);
        path->Prepare();
        // Time 0 in the table marks the case that needs the input cell: 1e20 exceeds even a 64-bit
        // integer, so it can only be given as a float.
        if (c.time == 0) path->SetInput(0, 1e20f), path->Calculate();
        else path->CalculateAt(c.time);
        EXPECT_EQ(path->GetX(), 777.0f) << c.what;
        EXPECT_TRUE(dynamic_cast<TFunction*>(path.Get())->IsIdle()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        // Exactly one line, although both Prepare and a calculation ran: a fault is reported once.
        EXPECT_EQ(log.Lines().size(), 1u) << c.what;
    }
}

} // namespace
} // namespace glint
