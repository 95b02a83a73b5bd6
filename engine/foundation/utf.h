// UTF-8 inside, UTF-16 only where glyphs are looked up or characters counted. A text that is
// not well-formed UTF-8 decodes to the empty text.
#pragma once

#include <string>
#include <string_view>

namespace glint {

bool IsWellFormedUtf8(std::string_view text);
// Empty for a text that is not well-formed UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// One code point as UTF-8 (U+FFFD for surrogates and values past U+10FFFF).
void AppendCodePointUtf8(std::string& out, char32_t codePoint);

} // namespace glint
