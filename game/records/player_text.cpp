/*
 * Tests a text in UTF-16, one unit at a time, and doubles percent signs in a single pass.
 */
#include "game/records/player_text.h"

#include "engine/foundation/utf.h"

namespace glint {

bool IsStorablePlayerText(std::string_view text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    // An empty result from a non-empty text is refused; an empty text is storable.
    if (wide.empty()) return text.empty();
    for (const char16_t c : wide) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
    }
    return true;
}

std::string ProtectFromTranslation(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

} // namespace glint
