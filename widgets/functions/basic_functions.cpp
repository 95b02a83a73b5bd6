/*
 * Computes result cells from columns of argument cells. The simple kinds share one loop that
 * gathers a column, hands it to Compute and stores the answer, while the arithmetic, interval,
 * piecewise and sampling kinds read their cells directly. Where floating-point work can fault, one
 * TFloatSteps object carries the double-precision steps and remembers a fault. It is asked after
 * the final narrowing to float and before the store, so a faulted value is not written, and
 * results stored earlier in the same run remain.
 */
#include "widgets/functions/basic_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "engine/foundation/convert.h"
#include "engine/foundation/random.h"
#include "engine/surface/surface.h"
#include "widgets/functions/float_steps.h"
#include "widgets/functions/surface_cells.h"

namespace glint {

namespace {

// Lets a formula run on a short column: the quadratic on rows {3, 2} yields 2 * 9 + 0 + 0 = 18.
float Arg(std::span<const float> args, std::size_t index) { return index < args.size() ? args[index] : 0.0f; }

// Adds the cells from `from` on to the value.
double AddRest(TFloatSteps& steps, double value, std::span<const float> args, std::size_t from)
{
    // A start at or past the end adds nothing, so callers need not check the row count first.
    for (std::size_t i = from; i < args.size(); ++i) value = steps.Add(value, args[i]);
    return value;
}

} // namespace

// --- column functions ---------------------------------------------------------------------------

void TColumnFunction::DoCalculate()
{
    TFloatSteps steps;
    const int cols = Cols();
    for (int col = 1; col < cols; ++col) {
        const int rows = Rows(col);
        // The buffer is a member so that its capacity is reused between columns and runs. The span
        // given to Compute views it and holds only for that call.
        m_args.resize(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) m_args[static_cast<std::size_t>(row)] = Cell(col, row);
        double result = 0.0;
        const bool written = Compute(steps, m_args, result);
        // Narrowing comes before the fault check, so that a fault noted by Single also stops the
        // store. The check runs even when Compute returned false.
        const float stored = written ? steps.Single(result) : 0.0f;
        if (steps.Failed()) {
            Fail(steps.GetFault());
            return;
        }
        if (written) SetResult(col - 1, stored);
    }
}

bool TSumFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    result = AddRest(steps, 0.0, args, 0);
    return true;
}

bool TMultiplyFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    result = 1.0;
    for (float a : args) result = steps.Mul(result, a);
    return true;
}

bool TSubstrFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    result = Arg(args, 0);
    // Rows {10, 3, 2} give 10 - 3 - 2 = 5.
    for (std::size_t i = 1; i < args.size(); ++i) result = steps.Sub(result, args[i]);
    return true;
}

bool TDivisionFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    result = Arg(args, 0);
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Rows {12, 0, 4} give 12 / 4 = 3.
        if (args[i] != 0.0f) result = steps.Div(result, args[i]);
    }
    return true;
}

bool TPolinom2Function::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    const float x = Arg(args, 0);
    // Rows {3, 2, 1, 5} give 9 * 2 = 18, then 18 + 3 = 21, then 21 + 5 = 26.
    const double square = steps.Mul(steps.Mul(x, x), Arg(args, 1));
    result = steps.Add(steps.Add(square, steps.Mul(Arg(args, 2), x)), Arg(args, 3));
    return true;
}

bool TSinFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    if (args.size() < 3 || args[2] == 0.0f) return false;
    // The fourth row counts half turns. Rows {2, 1, 4} give 2 * sin(pi / 2) = 2, and a fourth row
    // of 1 turns that into -2.
    const double phase = args.size() >= 4 ? steps.Mul(std::numbers::pi, args[3]) : 0.0;
    const double turn = steps.Div(steps.Mul(2.0 * std::numbers::pi, args[1]), args[2]);
    result = steps.Mul(args[0], steps.Sin(steps.Add(phase, turn)));
    result = AddRest(steps, result, args, 4);
    return true;
}

bool TRandomFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    // The draw below reads args[0], which an empty span does not have.
    if (args.empty()) {
        result = 0.0;
        return true;
    }
    result = AddRest(steps, steps.Mul(RandomFloat(), args[0]), args, 1);
    return true;
}

bool TIntRandomFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    if (args.empty()) {
        result = 0.0;
        return true;
    }
    // A bound of 6.9 becomes 6. Without a whole number there is no bound to draw with, so the
    // result is left alone.
    const std::optional<int32_t> count = steps.Trunc32(args[0]);
    if (!count) return false;
    result = AddRest(steps, static_cast<double>(Random(*count)), args, 1);
    return true;
}

bool TSwitchFunction::Compute(TFloatSteps&, std::span<const float> args, double& result)
{
    if (args.size() < 5) return false;
    if (args[0] == args[1]) result = args[3];
    else if (args[0] > args[1]) result = args[4];
    else if (args[0] < args[1]) result = args[2];
    else return false; // NaN compares with nothing
    return true;
}

bool TLinearSegmentFunction::Compute(TFloatSteps& steps, std::span<const float> args, double& result)
{
    if (args.size() < 4) return false;
    if (args[3] == 0.0f) {
        result = args[1];
        return true;
    }
    // Rows {10, 20, 1, 4} give 10 + 10 * 1 / 4 = 12.5. The fraction is not clamped: with 6 in the
    // third row the result runs past the end value to 25.
    const double part = steps.Div(steps.Mul(steps.Sub(args[1], args[0]), args[2]), args[3]);
    result = steps.Add(args[0], part);
    return true;
}

// --- arithmetic ---------------------------------------------------------------------------------

namespace {

// trunc(a) mod trunc(b) (wantQuotient false) or trunc(a) div trunc(b), 64-bit.
double WholeDivision(TFloatSteps& steps, double a, double b, bool wantQuotient)
{
    // Both operands lose their fraction first: 7.9 and 2.5 become 7 and 2, quotient 3 and
    // remainder 1. The remainder takes the sign of the dividend, so -7 and 2 leave -1.
    const std::optional<int64_t> dividend = steps.Trunc64(a);
    const std::optional<int64_t> divisor = steps.Trunc64(b);
    // The 0.0 returned here and on the faults below is only a filler; the caller asks
    // steps.Failed() before using it.
    if (!dividend || !divisor) return 0.0;
    if (*divisor == 0) {
        steps.Fault("whole division by zero");
        return 0.0;
    }
    // The quotient would be 2^63, one more than int64_t holds, and C++ leaves both / and %
    // undefined for this pair.
    if (*dividend == std::numeric_limits<int64_t>::min() && *divisor == -1) {
        steps.Fault("whole division overflow");
        return 0.0;
    }
    return static_cast<double>(wantQuotient ? *dividend / *divisor : *dividend % *divisor);
}

} // namespace

void TArithmeticFunction::DoCalculate()
{
    TFloatSteps steps;
    // Column 0 is not part of a pair: 5 columns make two pairs, 1 with 2 and 3 with 4.
    const int pairs = Cols() / 2;
    for (int k = 0; k < pairs; ++k) {
        const int valueCol = 2 * k + 1;
        const int opCol = 2 * k + 2;
        const int opRows = Rows(opCol);
        double d = Cell(valueCol, 0);
        for (int j = 1; j < Rows(valueCol); ++j) {
            if (j - 1 >= opRows) break; // no operation for the rest of the values
            const float v = Cell(valueCol, j);
            // Compared as a whole float, so that no operation code is ever converted.
            const float op = std::trunc(Cell(opCol, j - 1));
            // There is no operator precedence: values {10, 4, 3} with operations {1, 2} give 10 -
            // 4 = 6, then 6 * 3 = 18. A code that matches no branch, such as 9 or NaN, leaves d as
            // it was and passes over that value.
            if (op == 0.0f) d = steps.Add(d, v);
            else if (op == 1.0f) d = steps.Sub(d, v);
            else if (op == 2.0f) d = steps.Mul(d, v);
            else if (op == 3.0f) d = steps.Div(d, v);
            else if (op == 4.0f) d = d > v ? d : v;
            else if (op == 5.0f) d = d < v ? d : v;
            else if (op == 6.0f) d = WholeDivision(steps, d, v, false);
            else if (op == 7.0f) d = WholeDivision(steps, d, v, true);
            if (steps.Failed()) {
                Fail(steps.GetFault());
                return;
            }
        }
        const float stored = steps.Single(d);
        if (steps.Failed()) {
            Fail(steps.GetFault());
            return;
        }
        SetResult(k, stored);
    }
}

// --- interval and piecewise ---------------------------------------------------------------------

void TIntervalFunction::DoCalculate()
{
    const int inputs = Rows(1);
    const int cols = Cols();
    for (int i = 0; i < inputs; ++i) {
        float result = 0.0f;
        // Input i needs columns up to 2i+3, hence at least 2i+4 of them; an input without its pair
        // gets 0.
        if (cols >= 2 * i + 4) {
            const int thresholdCol = 2 * i + 2;
            const int valueCol = 2 * i + 3;
            const int count = Rows(thresholdCol);
            const float x = Cell(1, i);
            result = Cell(valueCol, count - 1); // the last threshold only counts
            // Stops before the last threshold, which is never compared. With thresholds {10, 20,
            // 30} and values {1, 2, 3}, 15 gives 2 and 99 gives 3. The first match wins, so the
            // thresholds must ascend for each to bound its own range.
            for (int k = 0; k + 1 < count; ++k) {
                if (x <= Cell(thresholdCol, k)) {
                    result = Cell(valueCol, k);
                    break;
                }
            }
        }
        SetResult(i, result);
    }
}

void TPiecewiseLinearInterpolationFunction::DoCalculate()
{
    TFloatSteps steps;
    const float x = Cell(1, 0);
    // Columns 0 and 1 are set aside, and an incomplete last pair is dropped: 6 columns make two
    // pairs, 7 also two.
    const int pairs = (Cols() - 2) / 2;
    for (int p = 0; p < pairs; ++p) {
        const int xCol = 2 * p + 2;
        const int yCol = 2 * p + 3;
        const int count = Rows(xCol);
        double result = Cell(yCol, count - 1);
        if (count > 0 && x < Cell(xCol, count - 1)) {
            // Walks down from the last segment, so the first x0 not above x is its left end and x
            // lies below the next point. That keeps the divisor above zero, even where two points
            // share an x.
            for (int k = count - 2; k >= 0; --k) {
                const float x0 = Cell(xCol, k);
                if (!(x >= x0)) continue;
                const float y0 = Cell(yCol, k);
                // For points (0, 0), (10, 100), (20, 50) and x = 15, the rise is (50 - 100) * 5 =
                // -250; divided by 10 and added to 100 it gives 75.
                const double rise = steps.Mul(steps.Sub(Cell(yCol, k + 1), y0), steps.Sub(x, x0));
                result = steps.Add(y0, steps.Div(rise, steps.Sub(Cell(xCol, k + 1), x0)));
                break;
            }
        }
        const float stored = steps.Single(result);
        if (steps.Failed()) {
            Fail(steps.GetFault());
            return;
        }
        SetResult(p, stored);
    }
}

// --- montecarlo ---------------------------------------------------------------------------------

void TMonteCarloFunction::DoCalculate()
{
    if (Rows(0) == 0) return;
    // Written before the checks below, so that each early return and an unsuccessful search read
    // as not found. The other result rows are not cleared and keep their former values.
    SetResult(0, 0.0f);
    if (Cols() < 2 || Rows(1) == 0) return;
    const Ref<ISurface> surface = SurfaceOfCell(Cell(1, 0));
    if (!surface) return;
    const float threshold = Rows(1) >= 2 ? Cell(1, 1) : 1.0f;
    int tries = 1;
    // A zero or negative count becomes 0 tries, which draws nothing.
    if (Rows(1) >= 3) tries = std::clamp(RoundHalfEven(Cell(1, 2)), 0, kMaxTries);
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    if (width <= 0 || height <= 0) return; // nothing to sample: a failure the function swallows
    for (int i = 0; i < tries; ++i) {
        const int x = Random(width);
        const int y = Random(height);
        const uint32_t pixel = surface->GetPixel(x, y);
        const auto alpha = static_cast<float>(pixel >> 24);
        // Alpha is the top byte, so the threshold is on a scale of 0 to 255 and a higher one is
        // never met. The negated test also turns down a NaN threshold.
        if (!(alpha >= threshold)) continue;
        SetResult(0, 1.0f);
        SetResult(1, static_cast<float>(x));
        SetResult(2, static_cast<float>(y));
        // A pixel of 0x80FF4000 is reported as red 255, green 64, blue 0 and alpha 128.
        SetResult(3, static_cast<float>((pixel >> 16) & 0xFFu));
        SetResult(4, static_cast<float>((pixel >> 8) & 0xFFu));
        SetResult(5, static_cast<float>(pixel & 0xFFu));
        SetResult(6, alpha);
        return;
    }
}

} // namespace glint
