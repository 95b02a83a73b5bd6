// What the visual widgets share in their property tables: colours set by name in the stored
// colour form, enumerations and "keep the current value" integers as store functions, and the
// check that a size taken from data fits a picture before anything is allocated for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/foundation/convert.h"
#include "engine/foundation/variant.h"
#include "engine/services/attributes.h"
#include "widgets/core/property_table.h"

namespace glint {

inline constexpr std::string_view kVisualLogTag = "widgets";

// A colour as a setter takes it: the value's text read as an integer (decimal, or hexadecimal
// after "$"), its 32 bits 0xAARRGGBB; nothing where it does not read.
inline std::optional<uint32_t> ColourArgument(const TVariant& value)
{
    const std::optional<int32_t> bits = ParseInteger(value.ToText());
    if (!bits) return std::nullopt;
    return static_cast<uint32_t>(*bits);
}

// An enumeration stored as a name of a "/"-separated list, the field holding its position.
// Always: written on every save; otherwise only when it is not the default.
template <class W, auto Field, const char* List, int Default, bool Always>
struct TEnumStore {
    static void Load(W& object, IHierStorage* element, std::string_view key)
    {
        using T = std::remove_reference_t<decltype(object.*Field)>;
        object.*Field = static_cast<T>(ReadEnumAttr(element, key, List, Default));
    }
    static void Save(W& object, IHierStorage* element, std::string_view key)
    {
        const int position = static_cast<int>(object.*Field);
        WriteEnumAttr(element, key, List, position, Always || position != Default);
    }
    static constexpr TStoreFunctions<W> Functions() { return {&Load, &Save}; }
};

// An integer read with the field's current value as the default, never written: a missing or
// non-numeric attribute keeps what the field holds. A byte field saturates to 0..255.
template <class W, auto Field>
struct TKeepIntStore {
    static void Load(W& object, IHierStorage* element, std::string_view key)
    {
        using T = std::remove_reference_t<decltype(object.*Field)>;
        const int32_t value = ReadIntAttr(element, key, static_cast<int32_t>(object.*Field));
        if constexpr (std::is_same_v<T, uint8_t>) object.*Field = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        else object.*Field = value;
    }
    static constexpr TStoreFunctions<W> Functions() { return {&Load, nullptr}; }
};

// Whether a picture of width x height taken from data may be made. Beyond the picture limits
// it may not: one line names the widget, then nothing more until the size changes (reported
// keeps the size last reported).
bool SizeFitsPicture(int64_t width, int64_t height, std::string_view widget, std::string_view what,
                     std::optional<std::pair<int64_t, int64_t>>& reported);

} // namespace glint
