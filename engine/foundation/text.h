// Text routines of init strings ("name=value" pairs separated by "\", braces grouping nested
// strings) and the case rules the data relies on. Also used for "/"-separated enumeration
// lists and ";"-separated path lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glint {

struct TTextPair {
    std::string name;
    std::string value;
    friend bool operator==(const TTextPair&, const TTextPair&) = default;
};

// The pieces of the text: only the whole text is trimmed (codes up to 32), the first brace
// group of a piece protects its separators, empty pieces are dropped.
std::vector<std::string> SplitParams(std::string_view text, char separator = '\\');
std::vector<TTextPair> ParsePairs(std::string_view text, char separator = '\\', char sign = '=');
// Value of the first pair whose name matches without regard to case; nothing when absent.
std::optional<std::string> FindParam(std::string_view text, std::string_view name,
                                     char separator = '\\', char sign = '=');

// Characters with codes up to 32 removed from both ends.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimLeftBlanks(std::string_view text);
std::string_view TrimRightBlanks(std::string_view text);

// ASCII a-z upper-cased; every other byte unchanged. The keying of collections and registry.
std::string UpperAscii(std::string_view text);
// Ordinal comparison of the ASCII-upper-cased texts: <0, 0, >0.
int CompareTextAscii(std::string_view a, std::string_view b);
bool SameTextAscii(std::string_view a, std::string_view b);

// Upper-casing of letters beyond ASCII too (Latin-1, Latin Extended-A, Greek, Cyrillic), for
// the comparisons that the data expects to follow the letters of its language.
std::string UpperText(std::string_view utf8);
bool SameText(std::string_view a, std::string_view b);

bool StartsWithText(std::string_view text, std::string_view prefix); // ASCII case-blind

} // namespace glint
