/*
 * Turns a time into a point on a path: a segment at even or accelerated speed, an arc, a Bezier
 * curve or a chain of child paths. Geometry, duration and length sit in column 2 of the cells, and
 * the arc keeps its derived radii and angles in column 3. Preparing comes first, because it stores
 * the length and, for a chain, the total duration that calculating reads. Calculating then passes
 * through LocalTime for the looped time and its fraction of the duration, and the simple shapes
 * end in SetPoint. Arithmetic runs through a steps object that remembers a fault, so a formula is
 * checked once at its end and reported with Fail.
 */
#include "widgets/functions/path_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/services/attributes.h"
#include "widgets/functions/float_steps.h"

namespace glint {

namespace {

constexpr std::string_view kTag = "functions";
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Bounds are integers that callers only compare; beyond the integer range they saturate.
int32_t AwayFromZeroToInt(double value) { return RoundHalfEven(value >= 0.0 ? std::ceil(value) : std::floor(value)); }

// The box of points taken in with floor on the low sides and away-from-zero on the high ones.
class TBoundsBox {
public:
    // A coordinate of 1.2 gives 1 on the low side and 2 on the high side, so the box covers the
    // whole unit around it.
    void Add(double x, double y)
    {
        const TRect point{FloorSaturate(x), FloorSaturate(y), AwayFromZeroToInt(x), AwayFromZeroToInt(y)};
        // The first point becomes the box itself; joining it with the initial rectangle would
        // count that rectangle as a point too.
        if (!m_any) {
            m_box = point;
            m_any = true;
            return;
        }
        BoundingRect(m_box, point, m_box);
    }
    TRect Get() const { return m_box; }

private:
    TRect m_box;
    bool m_any = false;
};

} // namespace

// --- TAbstractPathFunction ----------------------------------------------------------------------

int TAbstractPathFunction::GetDuration() { return TruncSaturate(Cell(2, 4)); }

// Lets a composite drive a child with the child's own local time. The time is stored as single,
// which holds every whole millisecond only up to 2^24: 16777217 becomes 16777216.
void TAbstractPathFunction::CalculateAt(int64_t time)
{
    SetInput(0, static_cast<float>(time));
    Calculate();
}

void TAbstractPathFunction::LoadFromStorage(IHierStorage* element)
{
    TFunction::LoadFromStorage(element);
    m_loop = ReadBoolAttr(element, "loop", false);
}

void TAbstractPathFunction::SaveToStorage(IHierStorage* element)
{
    TFunction::SaveToStorage(element);
    WriteBoolAttr(element, "loop", m_loop, m_loop);
}

// Stores the length in cell (2, 5), where the accelerated segment reads it. On a fault the cell
// keeps its old value. Whatever CalculateLength reads must be in place before this runs.
void TAbstractPathFunction::PrepareSelf()
{
    TFloatSteps steps;
    const float length = CalculateLength(steps);
    if (steps.Failed()) {
        Fail(std::string("its length: ") + steps.GetFault());
        return;
    }
    SetCell(2, 5, length);
}

// Gives the time within the path and its fraction of the duration, or reports the fault and
// answers false, after which the caller must not store a result. With a duration of 1000 and
// looping, 2500 becomes time 500 and fraction 0.5; without looping the fraction is 2.5, as it is
// not clamped. A remainder keeps the sign of the time, so -250 stays -250.
bool TAbstractPathFunction::LocalTime(TFloatSteps& steps, int64_t& time, float& fraction)
{
    // 64 bits: a time from 2^31 ms (24.8 days) on is still a time.
    const std::optional<int64_t> now = steps.Trunc64(Cell(1, 0));
    const std::optional<int32_t> duration = steps.Trunc32(Cell(2, 4));
    if (!now || !duration) {
        Fail(steps.GetFault());
        return false;
    }
    time = *now;
    // A duration of -1 leaves every remainder 0, also that of the most negative time.
    if (m_loop && *duration != 0) time = *duration == -1 ? 0 : time % *duration;
    // A path without duration cannot be divided by: it is at its start before time 0 and at its
    // end from 0 on.
    if (*duration == 0) fraction = time < 0 ? 0.0f : 1.0f;
    else fraction = steps.Single(steps.Div(static_cast<double>(time), *duration));
    if (steps.Failed()) {
        Fail(steps.GetFault());
        return false;
    }
    return true;
}

void TAbstractPathFunction::SetPoint(TFloatSteps& steps, double x, double y)
{
    // Both coordinates are converted before either is stored, so a fault in y cannot leave a new x
    // beside an old y.
    const float storedX = steps.Single(x);
    const float storedY = steps.Single(y);
    if (steps.Failed()) {
        Fail(steps.GetFault());
        return;
    }
    SetResult(0, storedX);
    SetResult(1, storedY);
}

// --- segment ------------------------------------------------------------------------------------

void TSegmentPathFunction::DoCalculate()
{
    TFloatSteps steps;
    int64_t time = 0;
    float f = 0.0f;
    if (!LocalTime(steps, time, f)) return;
    // Start plus the fraction of the way: from 10 to 30 at 0.25 gives 15. A fraction of 1.5 gives
    // 40, beyond the end.
    const double x = steps.Add(Cell(2, 0), steps.Mul(steps.Sub(Cell(2, 2), Cell(2, 0)), f));
    const double y = steps.Add(Cell(2, 1), steps.Mul(steps.Sub(Cell(2, 3), Cell(2, 1)), f));
    SetPoint(steps, x, y);
}

float TSegmentPathFunction::CalculateLength(TFloatSteps& steps)
{
    const double dx = steps.Sub(Cell(2, 2), Cell(2, 0));
    const double dy = steps.Sub(Cell(2, 3), Cell(2, 1));
    const double square = steps.Add(steps.Mul(dx, dx), steps.Mul(dy, dy));
    // The squared length is rounded to a whole number before the root: offsets of 1 and 0.5 give
    // 1.25, then 1, so a length of 1. Offsets of 0.5 and 0.5 give a length of 0, which the
    // accelerated segment treats as no direction.
    return steps.Single(steps.Sqrt(RoundHalfEvenToDouble(square)));
}

// Takes in the two end points in either order, rounded to the nearest integer with halves going to
// the even one (2.5 gives 2, 3.5 gives 4). Points at fractions outside 0 to 1 are not covered.
void TSegmentPathFunction::GetBounds(TRect& bounds)
{
    const float x0 = Cell(2, 0), y0 = Cell(2, 1), x1 = Cell(2, 2), y1 = Cell(2, 3);
    bounds.left = RoundHalfEven(std::min(x0, x1));
    bounds.top = RoundHalfEven(std::min(y0, y1));
    bounds.right = RoundHalfEven(std::max(x0, x1));
    bounds.bottom = RoundHalfEven(std::max(y0, y1));
}

void TAccelerateSegmentPathFunction::DoCalculate()
{
    TFloatSteps steps;
    int64_t time = 0;
    float f = 0.0f;
    // Only the local time matters here; the fraction is not used, since speed and acceleration
    // decide the distance.
    if (!LocalTime(steps, time, f)) return;
    const auto t = static_cast<double>(time);
    const float speed = Cell(2, 6);
    const float acceleration = Cell(2, 7);
    // Distance travelled is t * t * acceleration / 2 + t * speed: at time 100 with speed 0.1 and
    // acceleration 0.002 it is 10 + 10 = 20. It is not limited to the length, so the point can
    // pass the end.
    const float s =
        steps.Single(steps.Add(steps.Div(steps.Mul(steps.Mul(t, t), acceleration), 2.0), steps.Mul(t, speed)));
    const float length = Cell(2, 5);
    double x = Cell(2, 0);
    double y = Cell(2, 1);
    // A segment without length has no direction to move along: it stays at its start.
    if (length != 0.0f) {
        // Scales the offset by distance over length: 20 along a segment of length 50 with offsets
        // 30 and 40 moves the point by 12 and 16.
        x = steps.Add(x, steps.Div(steps.Mul(steps.Sub(Cell(2, 2), Cell(2, 0)), s), length));
        y = steps.Add(y, steps.Div(steps.Mul(steps.Sub(Cell(2, 3), Cell(2, 1)), s), length));
    }
    SetPoint(steps, x, y);
}

// --- arc ----------------------------------------------------------------------------------------

void TArcPathFunction::DoPrepare()
{
    TFunction::DoPrepare();
    if (IsIdle()) return;
    TFloatSteps steps;
    const float cx = Cell(2, 6), cy = Cell(2, 7);
    const double dx0 = steps.Sub(Cell(2, 0), cx), dy0 = steps.Sub(Cell(2, 1), cy);
    const double dx1 = steps.Sub(Cell(2, 2), cx), dy1 = steps.Sub(Cell(2, 3), cy);
    const double r0 = steps.Sqrt(steps.Add(steps.Mul(dx0, dx0), steps.Mul(dy0, dy0)));
    const double r1 = steps.Sqrt(steps.Add(steps.Mul(dx1, dx1), steps.Mul(dy1, dy1)));
    double a0 = steps.Atan2(dy0, dx0);
    double a1 = steps.Atan2(dy1, dx1);
    // Atan2 answers angles from -pi to pi, so one end may need a full turn for the sweep to run
    // the right way. Direction 1 makes the angle grow: from 3/4 pi to -3/4 pi, the end becomes 5/4
    // pi and the sweep a quarter turn. Direction 0 makes it shrink by raising the start instead.
    // Equal angles give no sweep, and other direction values leave both as they are.
    const float direction = Cell(4, 0);
    if (direction == 1.0f && a0 > a1) a1 = steps.Add(a1, kTwoPi);
    else if (direction == 0.0f && a0 < a1) a0 = steps.Add(a0, kTwoPi);
    const float cells[] = {steps.Single(r0), steps.Single(r1), steps.Single(a0), steps.Single(a1)};
    if (steps.Failed()) {
        Fail(std::string("its geometry: ") + steps.GetFault());
        return;
    }
    // Rows 0 and 1 hold the start and end radius, rows 2 and 3 the start and end angle;
    // calculation, length and bounds rely on this order.
    for (int row = 0; row < 4; ++row) SetCell(3, row, cells[row]);
    // Has to come after column 3 is filled, because the arc's CalculateLength reads its radius and
    // angles from there.
    PrepareSelf();
}

void TArcPathFunction::DoCalculate()
{
    TFloatSteps steps;
    int64_t time = 0;
    float f = 0.0f;
    if (!LocalTime(steps, time, f)) return;
    const float r0 = Cell(3, 0), a0 = Cell(3, 2);
    // Radius and angle both change evenly with the fraction, so unequal radii give a spiral. From
    // radius 10 to 20 and angle 0 to pi, the middle is radius 15 at pi / 2, which is 15 from the
    // centre along y.
    const float r = steps.Single(steps.Add(r0, steps.Mul(steps.Sub(Cell(3, 1), r0), f)));
    const float angle = steps.Single(steps.Add(a0, steps.Mul(steps.Sub(Cell(3, 3), a0), f)));
    const double x = steps.Add(steps.Mul(steps.Cos(angle), r), Cell(2, 6));
    const double y = steps.Add(steps.Mul(steps.Sin(angle), r), Cell(2, 7));
    SetPoint(steps, x, y);
}

float TArcPathFunction::CalculateLength(TFloatSteps& steps)
{
    // Sweep in radians times the start radius; the absolute value serves both directions.
    return steps.Single(steps.Mul(std::fabs(steps.Sub(Cell(3, 2), Cell(3, 3))), Cell(3, 0)));
}

void TArcPathFunction::GetBounds(TRect& bounds)
{
    // Prepare leaves a sweep below 4 pi, i.e. fewer than 9 quarter turns; angles from data
    // (huge, infinite) must still not spin the walk, and more turns add no new point.
    constexpr int kMaxQuarterTurns = 16;
    TFloatSteps steps; // bounds have no failure path: faults only end in saturated integers
    const float a0 = Cell(3, 2), a1 = Cell(3, 3);
    const float low = std::min(a0, a1), high = std::max(a0, a1);
    const float r0 = Cell(3, 0), cx = Cell(2, 6), cy = Cell(2, 7);
    TBoundsBox box;
    // The end points come from their own cells; the walk below adds only the axis crossings
    // between them, where an arc can reach further out than its ends.
    box.Add(Cell(2, 0), Cell(2, 1));
    box.Add(Cell(2, 2), Cell(2, 3));
    constexpr double quarter = std::numbers::pi / 2.0;
    // Finds the multiple of pi / 2 from which to walk. Truncation goes toward zero, which for a
    // negative angle lands above it, hence the extra quarter taken off. For angles -2 to 2, q
    // becomes -pi / 2, then -pi, and the walk adds -pi / 2, 0 and pi / 2.
    double q = steps.Mul(std::trunc(steps.Div(low, quarter)), quarter);
    if (low < 0.0f) q = steps.Sub(q, quarter);
    for (int turn = 0; turn < kMaxQuarterTurns && steps.Add(q, quarter) < high; ++turn) {
        q = steps.Add(q, quarter);
        box.Add(steps.Add(steps.Mul(steps.Cos(q), r0), cx), steps.Add(steps.Mul(steps.Sin(q), r0), cy));
    }
    bounds = box.Get();
}

// --- Bezier -------------------------------------------------------------------------------------

namespace {

struct TPointF {
    float x = 0.0f;
    float y = 0.0f;
};

TPointF Middle(TSingleSteps& steps, TPointF a, TPointF b)
{
    return {steps.Div(steps.Add(a.x, b.x), 2.0), steps.Div(steps.Add(a.y, b.y), 2.0)};
}

// NOTE: unlike the other formulas, every step of the flattening is stored as single; the
// flatness test, and so the length, depend on it.
float FlattenedLength(TSingleSteps& steps, TPointF p0, TPointF p1, TPointF p2, TPointF p3, int depth)
{
    // The chord's line A x + B y + C = 0; d / sqrt(L) is a control point's distance from it.
    const float a = steps.Sub(p3.y, p0.y);
    const float b = steps.Sub(p0.x, p3.x);
    const float c = steps.Sub(steps.Mul(steps.Sub(p3.x, p0.x), p0.y), steps.Mul(a, p0.x));
    // The squared chord length, rounded to a whole number as in the segment's length.
    const float chord = ToSingle(RoundHalfEvenToDouble(steps.Add(steps.Mul(a, a), steps.Mul(b, b))));
    const float d1 = steps.Add(steps.Add(steps.Mul(a, p1.x), steps.Mul(b, p1.y)), c);
    const float d2 = steps.Add(steps.Add(steps.Mul(a, p2.x), steps.Mul(b, p2.y)), c);
    if (steps.Failed()) return 0.0f;
    // Squaring avoids a root and a division: d * d < L means the control point is less than one
    // unit from the chord's line. For a chord from (0, 0) to (10, 0) and a control point at height
    // 0.5, d is -5 and 25 < 100 is flat; at height 1 it is 100 < 100, so not flat. A chord of 0 is
    // never flat.
    const bool flat = steps.Mul(d1, d1) < chord && steps.Mul(d2, d2) < chord;
    // The depth limit ends the recursion for curves that never test flat, such as one whose ends
    // coincide.
    if (flat || depth >= TBezierPathFunction::kMaxFlatteningDepth) return steps.Sqrt(chord);
    // Splits the curve at its middle by repeated halving. The halves are p0, m01, n1, m and m, n2,
    // m23, p3; they share m, so no gap opens between them.
    const TPointF m01 = Middle(steps, p0, p1);
    const TPointF m12 = Middle(steps, p1, p2);
    const TPointF m23 = Middle(steps, p2, p3);
    const TPointF n1 = Middle(steps, m01, m12);
    const TPointF n2 = Middle(steps, m12, m23);
    const TPointF m = Middle(steps, n1, n2);
    const float first = FlattenedLength(steps, p0, m01, n1, m, depth + 1);
    // A fault in the first half makes the sum useless, so the second half is not walked.
    if (steps.Failed()) return 0.0f;
    return steps.Add(first, FlattenedLength(steps, m, n2, m23, p3, depth + 1));
}

} // namespace

void TBezierPathFunction::DoCalculate()
{
    TFloatSteps steps;
    int64_t time = 0;
    float f = 0.0f;
    if (!LocalTime(steps, time, f)) return;
    const double u = steps.Sub(1.0, f);
    const double u2 = steps.Mul(u, u);
    const double f2 = steps.Mul(f, f);
    const double u3 = steps.Mul(u2, u);
    const double f3 = steps.Mul(f2, f);
    // Weights the four points by u3, 3 * f * u2, 3 * f2 * u and f3. At fraction 0.5 these are 1/8,
    // 3/8, 3/8 and 1/8, so 0, 10, 20 and 30 give 15.
    auto along = [&](double start, double control1, double control2, double end) {
        double value = steps.Mul(u3, start);
        value = steps.Add(value, steps.Mul(steps.Mul(steps.Mul(3.0, control1), f), u2));
        value = steps.Add(value, steps.Mul(steps.Mul(steps.Mul(3.0, control2), f2), u));
        return steps.Add(value, steps.Mul(f3, end));
    };
    const double x = along(Cell(2, 0), Cell(2, 6), Cell(2, 8), Cell(2, 2));
    const double y = along(Cell(2, 1), Cell(2, 7), Cell(2, 9), Cell(2, 3));
    SetPoint(steps, x, y);
}

float TBezierPathFunction::CalculateLength(TFloatSteps& steps)
{
    const TPointF p0{Cell(2, 0), Cell(2, 1)};
    const TPointF p1{Cell(2, 6), Cell(2, 7)};
    const TPointF p2{Cell(2, 8), Cell(2, 9)};
    const TPointF p3{Cell(2, 2), Cell(2, 3)};
    for (const TPointF& p : {p0, p1, p2, p3}) {
        // Not a fault of the arithmetic, but a curve through infinity has no length to measure.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            steps.Fault("a point that is not finite");
            return 0.0f;
        }
    }
    TSingleSteps single(steps);
    return FlattenedLength(single, p0, p1, p2, p3, 0);
}

// --- complex paths ------------------------------------------------------------------------------

void TComplexPathFunction::LoadFromStorage(IHierStorage* element)
{
    TAbstractPathFunction::LoadFromStorage(element);
    m_children.Load(element);
}

void TComplexPathFunction::SaveToStorage(IHierStorage* element)
{
    TAbstractPathFunction::SaveToStorage(element);
    m_children.Save(element);
}

void TComplexPathFunction::ReleaseReferences()
{
    TAbstractPathFunction::ReleaseReferences();
    m_children.Release();
}

void TComplexPathFunction::DoSetOwner(IFunctionOwner* owner)
{
    TAbstractPathFunction::DoSetOwner(owner);
    // The children answer to this function as their owner, not to the owner it was given itself.
    m_children.SetOwner(this);
}

void TComplexPathFunction::DoDetach()
{
    // Children are detached while this function is still attached, the reverse of the order in
    // DoSetOwner.
    m_children.Detach();
    TAbstractPathFunction::DoDetach();
}

void TComplexPathFunction::PrepareBefore()
{
    TAbstractPathFunction::PrepareBefore();
    // Children are prepared before this function's own length is worked out, so a composite can
    // add up theirs.
    m_children.Prepare();
}

// --- composite ----------------------------------------------------------------------------------

IPathFunction* TCompositePathFunction::PathAt(int index)
{
    // The child is owned by the collection; no reference is needed for the call.
    return dynamic_cast<IPathFunction*>(Children().At(index));
}

// A child that is not a path counts as 0 long, which makes the walk step over it. The 64-bit
// result keeps sums of many durations from overflowing.
int64_t TCompositePathFunction::DurationAt(int index)
{
    IPathFunction* path = PathAt(index);
    return path ? path->GetDuration() : 0;
}

// An index of -1 means no current child, so the next calculation starts from the first. The start
// is the local time at which the current child begins.
void TCompositePathFunction::ClearWalk()
{
    m_index = -1;
    m_start = 0;
}

void TCompositePathFunction::DoSetOwner(IFunctionOwner* owner)
{
    TComplexPathFunction::DoSetOwner(owner);
    ClearWalk();
    // Children that are not paths are only reported; they stay in the collection and keep their
    // index.
    for (int i = 0; i < Children().GetCount(); ++i) {
        if (!PathAt(i)) {
            IFunction* child = Children().At(i);
            LogError(kTag, "path \"" + GetName() + "\": child \"" + (child ? child->GetName() : std::string()) +
                               "\" is not a path and is skipped");
        }
    }
}

void TCompositePathFunction::DoDetach()
{
    TComplexPathFunction::DoDetach();
    ClearWalk();
}

void TCompositePathFunction::PrepareBefore()
{
    // The children must be prepared before the sum, since a nested composite knows its duration
    // only once its own children are added up. The total replaces what the duration cell held, and
    // LocalTime loops over it.
    TComplexPathFunction::PrepareBefore();
    int64_t total = 0;
    for (int i = 0; i < Children().GetCount(); ++i) total += DurationAt(i);
    SetCell(2, 4, static_cast<float>(total));
}

float TCompositePathFunction::CalculateLength(TFloatSteps& steps)
{
    double length = 0.0;
    for (int i = 0; i < Children().GetCount(); ++i) {
        if (IPathFunction* path = PathAt(i)) length = steps.Add(length, path->GetLength());
    }
    return steps.Single(length);
}

void TCompositePathFunction::DoCalculate()
{
    TFloatSteps steps;
    int64_t time = 0;
    float f = 0.0f;
    if (!LocalTime(steps, time, f)) return;
    const int count = Children().GetCount();
    if (count > 0) {
        // The walk resumes at the child used last, which is cheap while time moves forward. An
        // earlier time, as after a loop, starts it over. A negative time stays with the first
        // child, which gets that negative time.
        if (m_index < 0 || m_index >= count || time < m_start) {
            m_index = 0;
            m_start = 0;
        }
        // Each child covers the local times from its start up to, not including, its end.
        while (m_index + 1 < count && time >= m_start + DurationAt(m_index)) {
            m_start += DurationAt(m_index);
            ++m_index;
        }
        // With durations 300, 0 and 200, time 350 passes the first two children and gives the
        // third local time 50. Time 500 leaves local time 200, which is not below 200, so the end
        // point is used; when looping, 500 has already become 0.
        IPathFunction* current = PathAt(m_index);
        const int64_t local = time - m_start;
        if (current && local < DurationAt(m_index)) {
            current->CalculateAt(local);
            SetResult(0, current->GetX());
            SetResult(1, current->GetY());
            return;
        }
    }
    // No children, or past the last one's end: the composite's own end point.
    SetResult(0, Cell(2, 2));
    SetResult(1, Cell(2, 3));
}

void TCompositePathFunction::GetBounds(TRect& bounds)
{
    bounds = TRect{};
    if (m_inBounds) return; // a composite that contains itself adds nothing more
    // The mark must be cleared on every way out below, or later calls would answer an empty
    // rectangle.
    m_inBounds = true;
    bool any = false;
    for (int i = 0; i < Children().GetCount(); ++i) {
        IPathFunction* path = PathAt(i);
        if (!path) continue;
        TRect child;
        path->GetBounds(child);
        // The first path's box is taken as it is, so the empty rectangle set above does not draw
        // the origin into the result.
        if (!any) {
            bounds = child;
            any = true;
            continue;
        }
        BoundingRect(bounds, child, bounds);
    }
    m_inBounds = false;
}

} // namespace glint
