// Typed attribute readers and writers, with the stored value forms every data file shares:
// "yes"/"no" booleans, integers decimal or hexadecimal after "$", "x" or "0x", floats with "."
// whatever the locale, colours as 0xAARRGGBB integers written as signed decimal, enumerations
// as positions in a "/"-separated name list, and translated texts.
//
// Readers give the default when there is no element, no attribute, or a value that does not
// read. Writers write only when their flag is set (callers pass "differs from the default") and
// there is an element.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glint {

class IHierStorage;

std::string ReadTextAttr(IHierStorage* element, std::string_view name, std::string_view defaultValue);
// The text with its %name% macros translated, decoded to UTF-16 (malformed UTF-8: empty).
std::u16string ReadTranslatedAttr(IHierStorage* element, std::string_view name,
                                  std::string_view defaultValue);
bool ReadBoolAttr(IHierStorage* element, std::string_view name, bool defaultValue);
int32_t ReadIntAttr(IHierStorage* element, std::string_view name, int32_t defaultValue);
double ReadFloatAttr(IHierStorage* element, std::string_view name, double defaultValue);
uint32_t ReadColorAttr(IHierStorage* element, std::string_view name, uint32_t defaultValue);
// Position of the attribute's value in the list (exact case); the default when absent, empty
// or not listed.
int ReadEnumAttr(IHierStorage* element, std::string_view name, std::string_view list, int defaultValue);

void WriteTextAttr(IHierStorage* element, std::string_view name, std::string_view value, bool write);
void WriteBoolAttr(IHierStorage* element, std::string_view name, bool value, bool write);
void WriteIntAttr(IHierStorage* element, std::string_view name, int32_t value, bool write);
void WriteFloatAttr(IHierStorage* element, std::string_view name, double value, bool write);
void WriteColorAttr(IHierStorage* element, std::string_view name, uint32_t value, bool write);
// Writes the name at the position when the list has one there; nothing otherwise.
void WriteEnumAttr(IHierStorage* element, std::string_view name, std::string_view list, int position,
                   bool write);

// Position of a name in a "/"-separated list (exact case), -1 when absent; and the reverse.
int EnumIndexOf(std::string_view list, std::string_view name);
std::string EnumNameAt(std::string_view list, int position);

} // namespace glint
