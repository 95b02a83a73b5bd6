// The program's one set of number readings and writings for texts stored in data: integers
// (decimal, or hexadecimal after "$", "x" or "0x"), floats with "." whatever the locale, and
// the rounding, truncating and floor helpers that every float-to-integer conversion goes
// through.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glint {

// Optionally signed decimal, or hexadecimal after "$", "x" or "0x" (up to 8 digits, taken as
// 32-bit bits, so "$FF00FF00" is negative). Leading blanks are allowed; anything else fails.
std::optional<int32_t> ParseInteger(std::string_view text);

// Decimal with "." as the point and an optional exponent; blanks around it are allowed.
// Infinities, NaN and hexadecimal floats are not numbers here.
std::optional<double> ParseFloat(std::string_view text);

// General form with up to 15 significant digits and "." as the point: 3, 0.25, 1.5E-5.
std::string FormatFloat(double value);

// Every float-to-integer conversion goes through these. Rounding is to the nearest, a half to
// the even neighbour; truncation is toward zero and floor toward minus infinity.

namespace convert_detail {
// Nearest integer of a value below 2^52 in magnitude, a half to the even neighbour: adding and
// taking away 2^52 leaves the rounding to the processor (to nearest, ties even, the default
// mode) without the library call that nearbyint costs. Larger values are whole already.
inline double RoundToEven(double value) noexcept
{
    constexpr double kTwoTo52 = 4503599627370496.0;
    if (!(std::fabs(value) < kTwoTo52)) return value;
    return value >= 0 ? (value + kTwoTo52) - kTwoTo52 : (value - kTwoTo52) + kTwoTo52;
}
} // namespace convert_detail

// Nearest integer, saturating at the 32-bit limits; NaN gives 0. Inline, and one instruction
// inside the range: particle systems round several times per particle and frame.
inline int32_t RoundHalfEven(double value) noexcept
{
    if (value > -2147483648.0 && value < 2147483647.0) {
#if defined(__SSE2__)
        // Rounds as the processor does: to nearest, ties even, the default mode.
        return _mm_cvtsd_si32(_mm_set_sd(value));
#else
        return static_cast<int32_t>(convert_detail::RoundToEven(value));
#endif
    }
    if (std::isnan(value)) return 0;
    return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}
// As RoundHalfEven, but answers nothing where the value is NaN or outside the 32-bit range.
std::optional<int32_t> RoundHalfEvenChecked(double value) noexcept;
// Nearest integer, saturating at the 64-bit limits; NaN gives 0.
int64_t RoundHalfEven64(double value) noexcept;
// The nearest whole number as a double, for results that need no integer range; infinities
// and NaN stay as they are.
double RoundHalfEvenToDouble(double value) noexcept;

// Saturating at the 32-bit limits; NaN gives 0.
int32_t TruncSaturate(double value) noexcept;
int32_t FloorSaturate(double value) noexcept;
// Nothing for NaN and for values outside the range.
std::optional<int32_t> TruncChecked(double value) noexcept;
std::optional<int64_t> Trunc64Checked(double value) noexcept;

} // namespace glint
