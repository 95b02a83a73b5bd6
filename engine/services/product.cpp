/*
 * Holds two shared texts, which TranslateProductTexts overwrites with their translations, and
 * converts between data texts and numbers.
 */
#include "engine/services/product.h"

#include <cstdlib>

#include "engine/foundation/convert.h"
#include "engine/services/language.h"
#include "engine/foundation/utf.h"

namespace glint {

namespace {
std::string& CaptionStore()
{
    // The accessors hand out references to these statics, so a reference taken before
    // TranslateProductTexts shows the new text afterwards.
    static std::string caption = "Create new user";
    return caption;
}
std::u16string& WelcomeStore()
{
    static std::u16string welcome;
    return welcome;
}
} // namespace

const std::string& NewProfileCaption() { return CaptionStore(); }
const std::u16string& WelcomeText() { return WelcomeStore(); }

void TranslateProductTexts()
{
    CaptionStore() = Translate("%CreateNewUser%", false);
    WelcomeStore() = Utf8ToUtf16(Translate("%Welcome%", false));
}


int32_t TextToColor(std::string_view text, int32_t defaultValue)
{
    return ParseInteger(text).value_or(defaultValue);
}

double TextToFloat(std::string_view text, double defaultValue)
{
    if (text.empty()) return defaultValue;
    return ParseFloat(text).value_or(defaultValue);
}

std::string FormatThousands(int32_t n)
{
    // The magnitude in 64 bits: the most negative 32-bit value has no positive counterpart.
    const int64_t wide = n;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    const std::string separator = Translate("%thousand_separator%", false);
    std::string out;
    if (n < 0) out += '-';
    // The first group takes the odd digits, or three when the count divides evenly, so no
    // separator leads. For 1234567, 7 % 3 = 1 gives "1", then "234" and "567"; 123456 starts with
    // "123".
    const std::size_t head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, head);
    for (std::size_t i = head; i < digits.size(); i += 3) {
        out += separator;
        out += digits.substr(i, 3);
    }
    return out;
}

} // namespace glint
