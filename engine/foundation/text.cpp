/*
 * Splits init strings into pieces and name-value pairs, and folds case for comparisons. FindParam
 * builds on ParsePairs and that on SplitParams, so separators inside braces are handled in one
 * place. Two foldings exist side by side: a bytewise ASCII one, and one that decodes UTF-8 for
 * UpperText, SameText and FindParam. The trimming functions return views into the caller's text,
 * which must outlive them.
 */
#include "engine/foundation/text.h"

#include "engine/foundation/utf.h"

#include <algorithm>
#include <cstdint>

namespace glint {

namespace {

// Without the cast, bytes of UTF-8 sequences would be negative where char is signed, and would
// count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Position where the brace count that starts at the "{" at `open` first returns to zero.
std::string_view::size_type MatchingBrace(std::string_view text, std::string_view::size_type open)
{
    int depth = 0;
    for (auto i = open; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        else if (text[i] == '}' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// Maps one code point to one code point by ranges; whatever no range covers comes back unchanged.
char32_t UpperCodePoint(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Upper and lower case alternate here, but the parity of the capitals differs by run:
        // 0x101 becomes 0x100, while 0x13A becomes 0x139.
        const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenUpper && (c & 1)) return c - 1;
        if (oddUpper && !(c & 1)) return c - 1;
        return c;
    }
    // Final sigma 0x3C2 shares the capital 0x3A3 with the ordinary sigma 0x3C3; subtracting 0x20
    // would give 0x3A2, which is no letter.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

} // namespace

std::string_view TrimLeftBlanks(std::string_view text)
{
    std::string_view::size_type i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

std::string_view TrimRightBlanks(std::string_view text)
{
    auto n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return text.substr(0, n);
}

std::string_view TrimBlanks(std::string_view text) { return TrimRightBlanks(TrimLeftBlanks(text)); }

std::vector<std::string> SplitParams(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::string_view rest = TrimBlanks(text);
    while (!rest.empty()) {
        auto split = rest.find(separator);
        const auto brace = rest.find('{');
        // In "a={x\y}\b=2" the brace at 2 precedes the separator at 4, so the search resumes from
        // the closing brace at 6 and splits at 7. With no separator, split is npos, the largest
        // value, and the test still holds.
        if (brace != std::string_view::npos && brace < split) {
            const auto match = MatchingBrace(rest, brace);
            // Only the first brace group is skipped; an unmatched "{" protects nothing.
            if (match != std::string_view::npos) split = rest.find(separator, match);
        }
        if (split == std::string_view::npos) {
            pieces.emplace_back(rest);
            break;
        }
        if (split > 0) pieces.emplace_back(rest.substr(0, split));
        // The remainder is not trimmed again, so blanks after a separator stay at the front of the
        // next piece.
        rest = rest.substr(split + 1);
    }
    return pieces;
}

std::vector<TTextPair> ParsePairs(std::string_view text, char separator, char sign)
{
    std::vector<TTextPair> pairs;
    for (const std::string& piece : SplitParams(text, separator)) {
        // The first sign divides the piece, so "a=b=c" gives the name "a" and the value "b=c"; a
        // piece without a sign is skipped.
        const auto at = piece.find(sign);
        if (at == std::string::npos) continue;
        std::string_view name = TrimRightBlanks(std::string_view(piece).substr(0, at));
        std::string_view value = TrimLeftBlanks(std::string_view(piece).substr(at + 1));
        // Takes off one outer pair of braces, so a nested init string such as "{x=1}" arrives as
        // "x=1", ready to be parsed in turn.
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
            value = value.substr(1, value.size() - 2);
        pairs.push_back({std::string(name), std::string(value)});
    }
    return pairs;
}

std::optional<std::string> FindParam(std::string_view text, std::string_view name, char separator,
                                     char sign)
{
    const std::string wanted = UpperText(name);
    for (TTextPair& pair : ParsePairs(text, separator, sign))
        if (UpperText(pair.name) == wanted) return std::move(pair.value);
    return std::nullopt;
}

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAsciiChar);
    return out;
}

int CompareTextAscii(std::string_view a, std::string_view b)
{
    const auto n = std::min(a.size(), b.size());
    for (std::string_view::size_type i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so the order does not depend on whether char is signed.
        const auto ca = static_cast<unsigned char>(UpperAsciiChar(a[i]));
        const auto cb = static_cast<unsigned char>(UpperAsciiChar(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

std::string UpperText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::string_view::size_type i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Two- and three-byte sequences hold every letter that changes; anything else
        // (ASCII aside) is copied byte for byte, malformed sequences included.
        if (lead < 0x80) {
            out += UpperAsciiChar(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Zero marks a stray continuation byte or a longer sequence's lead; these are copied one
        // byte at a time.
        int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out += utf8[i++];
            continue;
        }
        // The lead byte gives the top bits and each following byte six more: D0 B6 becomes 0x10,
        // then 0x436, which is upper-cased to 0x416.
        char32_t c = lead & (length == 2 ? 0x1F : 0x0F);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is consumed, so a valid character starting at the next byte is
            // still recognised.
            out += utf8[i++];
            continue;
        }
        AppendCodePointUtf8(out, UpperCodePoint(c));
        i += length;
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) { return UpperText(a) == UpperText(b); }

bool StartsWithText(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

} // namespace glint
