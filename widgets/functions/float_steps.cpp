/*
 * Does the arithmetic in double and notes the first step that breaks, while still handing a value
 * back. Step compares a result with its operands to tell a fresh fault from a value that came in
 * broken. The fault stays set, so a whole formula can run through and Failed be asked once at the
 * end.
 */
#include "widgets/functions/float_steps.h"

#include <cfloat>
#include <cmath>

#include "engine/foundation/convert.h"

namespace glint {

float ToSingle(double value) noexcept
{
    // NOTE: a double beyond the float range has no float value to convert to; say infinity
    // explicitly rather than leave it to the conversion.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

double TFloatSteps::Step(double result, double a, double b) noexcept
{
    if (!std::isfinite(result)) {
        if (std::isnan(result)) {
            // Infinity minus infinity faults here, since neither operand is NaN; NaN plus 1 does
            // not.
            if (!std::isnan(a) && !std::isnan(b)) Fault("invalid operation (NaN from numbers)");
        } else if (std::isfinite(a) && std::isfinite(b)) {
            Fault("overflow");
        }
    }
    return result;
}

float TFloatSteps::Single(double value) noexcept
{
    const float stored = ToSingle(value);
    // 1e39 is finite as a double but not as a float, so it faults; an infinity handed in does not.
    if (std::isinf(stored) && std::isfinite(value)) Fault("overflow");
    return stored;
}

double TFloatSteps::Div(double a, double b) noexcept
{
    // Matches -0.0 as well.
    if (b == 0.0) {
        Fault("division by zero");
        return 0.0;
    }
    return Step(a / b, a, b);
}

// The one operand goes in twice, as Step tests two.
double TFloatSteps::Sin(double a) noexcept { return Step(std::sin(a), a, a); }
double TFloatSteps::Cos(double a) noexcept { return Step(std::cos(a), a, a); }
double TFloatSteps::Sqrt(double a) noexcept { return Step(std::sqrt(a), a, a); }
double TFloatSteps::Atan2(double y, double x) noexcept { return Step(std::atan2(y, x), y, x); }

std::optional<int32_t> TFloatSteps::Trunc32(double value) noexcept
{
    std::optional<int32_t> whole = TruncChecked(value);
    if (!whole) Fault("number outside the integer range");
    return whole;
}

std::optional<int64_t> TFloatSteps::Trunc64(double value) noexcept
{
    std::optional<int64_t> whole = Trunc64Checked(value);
    if (!whole) Fault("number outside the integer range");
    return whole;
}

} // namespace glint
