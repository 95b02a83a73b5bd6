/*
 * Reads and writes storage attributes as typed values, always through their text form. The number,
 * boolean and enumeration readers fetch the text first, then interpret it or fall back to the
 * default; colours go through the integer functions. Every writer ends in the text writer, which
 * alone tests the flag and the element. Enumerations turn positions into names and back through
 * the two list functions at the end, so reader and writer need the same list.
 */
#include "engine/services/attributes.h"

#include "engine/foundation/convert.h"
#include "engine/foundation/text.h"
#include "engine/foundation/utf.h"
#include "engine/services/language.h"
#include "engine/storage/hier_storage.h"

namespace glint {

namespace {

// The attribute's text, or nothing when there is no element or no such attribute.
std::optional<std::string> AttrText(IHierStorage* element, std::string_view name)
{
    if (!element) return std::nullopt;
    // The empty variant is passed as the default, so getting it back means there is no attribute,
    // while an attribute holding "" still counts as a text.
    TVariant value = element->GetAttribute(name, TVariant());
    if (value.IsEmpty()) return std::nullopt;
    return value.ToText();
}

} // namespace

std::string ReadTextAttr(IHierStorage* element, std::string_view name, std::string_view defaultValue)
{
    if (!element) return std::string(defaultValue);
    // Asked with the default itself, so a value equal to it is looked up in the fall-back too.
    TVariant value = element->GetAttribute(name, TVariant(defaultValue));
    return value.IsEmpty() ? std::string(defaultValue) : value.ToText();
}

std::u16string ReadTranslatedAttr(IHierStorage* element, std::string_view name,
                                  std::string_view defaultValue)
{
    return Utf8ToUtf16(Translate(ReadTextAttr(element, name, defaultValue), false));
}

bool ReadBoolAttr(IHierStorage* element, std::string_view name, bool defaultValue)
{
    const auto text = AttrText(element, name);
    // An absent text equals neither word, so it reaches the default, as does any other spelling
    // such as "Yes" or "1".
    if (text == "yes") return true;
    if (text == "no") return false;
    return defaultValue;
}

int32_t ReadIntAttr(IHierStorage* element, std::string_view name, int32_t defaultValue)
{
    const auto text = AttrText(element, name);
    return text ? ParseInteger(*text).value_or(defaultValue) : defaultValue;
}

double ReadFloatAttr(IHierStorage* element, std::string_view name, double defaultValue)
{
    const auto text = AttrText(element, name);
    return text ? ParseFloat(*text).value_or(defaultValue) : defaultValue;
}

uint32_t ReadColorAttr(IHierStorage* element, std::string_view name, uint32_t defaultValue)
{
    // The casts to signed and back keep all 32 bits: 0xFF000000 travels as -16777216.
    return static_cast<uint32_t>(ReadIntAttr(element, name, static_cast<int32_t>(defaultValue)));
}

int ReadEnumAttr(IHierStorage* element, std::string_view name, std::string_view list, int defaultValue)
{
    const auto text = AttrText(element, name);
    // Tested before the lookup, so an empty value takes the default whatever the list holds.
    if (!text || text->empty()) return defaultValue;
    const int at = EnumIndexOf(list, *text);
    return at < 0 ? defaultValue : at;
}

void WriteTextAttr(IHierStorage* element, std::string_view name, std::string_view value, bool write)
{
    if (write && element) element->SetAttribute(name, TVariant(value));
}

void WriteBoolAttr(IHierStorage* element, std::string_view name, bool value, bool write)
{
    WriteTextAttr(element, name, value ? "yes" : "no", write);
}

void WriteIntAttr(IHierStorage* element, std::string_view name, int32_t value, bool write)
{
    WriteTextAttr(element, name, std::to_string(value), write);
}

void WriteFloatAttr(IHierStorage* element, std::string_view name, double value, bool write)
{
    WriteTextAttr(element, name, FormatFloat(value), write);
}

void WriteColorAttr(IHierStorage* element, std::string_view name, uint32_t value, bool write)
{
    WriteIntAttr(element, name, static_cast<int32_t>(value), write);
}

void WriteEnumAttr(IHierStorage* element, std::string_view name, std::string_view list, int position,
                   bool write)
{
    const std::string entry = EnumNameAt(list, position);
    // With the list "a/b/c", position 1 writes "b"; position 3 gives no name, so an attribute
    // already there stays as it was.
    if (!entry.empty()) WriteTextAttr(element, name, entry, write);
}

int EnumIndexOf(std::string_view list, std::string_view name)
{
    const std::vector<std::string> names = SplitParams(list, '/');
    // A name listed twice gives its first position.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string EnumNameAt(std::string_view list, int position)
{
    const std::vector<std::string> names = SplitParams(list, '/');
    if (position < 0 || position >= static_cast<int>(names.size())) return {};
    return names[static_cast<std::size_t>(position)];
}

} // namespace glint
