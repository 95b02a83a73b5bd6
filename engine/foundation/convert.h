// The program's one set of number readings and writings for texts stored in data: integers
// (decimal, or hexadecimal after "$", "x" or "0x"), floats with "." whatever the locale, and
// the rounding, truncating and floor helpers that every float-to-integer conversion goes
// through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Nearest integer, saturating at the 32-bit limits; NaN gives 0.
int32_t RoundHalfEven(double value) noexcept;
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
