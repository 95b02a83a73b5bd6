#include "engine/foundation/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/foundation/text.h"

namespace glint {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// For a decimal text that from_chars found out of range: whether it is too small rather than
// too large, i.e. whether the power of ten of its first significant digit is negative.
bool IsTooSmall(std::string_view s)
{
    const std::size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = s.substr(e + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        // An exponent beyond 64 bits: its sign alone decides.
        if (ec != std::errc()) return !digits.empty() && digits.front() == '-';
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    const long long order = first < point ? static_cast<long long>(point - first) - 1
                                          : -static_cast<long long>(first - point);
    // The order is bounded by the text's length; an exponent far beyond it decides alone.
    constexpr long long kFar = 1LL << 40;
    if (exponent > kFar) return false;
    if (exponent < -kFar) return true;
    return order + exponent < 0;
}

} // namespace

std::optional<int32_t> ParseInteger(std::string_view text)
{
    std::string_view s = TrimLeftBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
        hex = true;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;

    if (hex) {
        if (s.size() > 8) return std::nullopt;
        uint32_t bits = 0;
        for (char c : s) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            bits = (bits << 4) | static_cast<uint32_t>(d);
        }
        if (negative) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }

    uint64_t magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        if (magnitude > 2147483648ull) return std::nullopt;
    }
    if (!negative && magnitude > 2147483647ull) return std::nullopt;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
}

std::optional<double> ParseFloat(std::string_view text)
{
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    // from_chars would take "inf", "nan"; the data never means them.
    for (char c : s) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' ||
                             c == 'e' || c == 'E';
        if (!allowed) return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (end != s.data() + s.size()) return std::nullopt;
    // A number too small for a double is 0 (of its sign); one too large is no number.
    if (ec == std::errc::result_out_of_range && IsTooSmall(s)) return s.front() == '-' ? -0.0 : 0.0;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::string FormatFloat(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // to_chars, unlike printf, ignores the locale: a decimal comma must never reach the data.
    char buffer[40]; // holds any 15-digit general form
    char* last = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::replace(buffer, last, 'e', 'E');
    // The general form writes "1.5E-05"; the stored form is "1.5E-5" (no plus sign, no leading zeros).
    std::string_view written(buffer, static_cast<std::size_t>(last - buffer));
    const auto e = written.find('E');
    if (e == std::string_view::npos) return std::string(written);
    std::string_view exponent = written.substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    std::string out;
    out.reserve(written.size());
    out.append(written.substr(0, e + 1));
    if (negative) out.push_back('-');
    out.append(exponent);
    return out;
}

using convert_detail::RoundToEven;

std::optional<int32_t> RoundHalfEvenChecked(double value) noexcept
{
    if (std::isnan(value)) return std::nullopt;
    const double r = RoundToEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

int64_t RoundHalfEven64(double value) noexcept
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value)) return 0;
    // Beyond 2^52 every double is whole already, so only the range is left to check.
    if (value < -kTwoTo63) return std::numeric_limits<int64_t>::min();
    if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(RoundToEven(value));
}

double RoundHalfEvenToDouble(double value) noexcept { return RoundToEven(value); }

int32_t TruncSaturate(double value) noexcept { return RoundHalfEven(std::trunc(value)); }
int32_t FloorSaturate(double value) noexcept { return RoundHalfEven(std::floor(value)); }

std::optional<int32_t> TruncChecked(double value) noexcept { return RoundHalfEvenChecked(std::trunc(value)); }

std::optional<int64_t> Trunc64Checked(double value) noexcept
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double whole = std::trunc(value);
    if (!(whole >= -kTwoTo63 && whole < kTwoTo63)) return std::nullopt;
    return static_cast<int64_t>(whole);
}

} // namespace glint
