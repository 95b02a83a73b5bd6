/*
 * Converts a variant to text, integer, float or boolean by testing which alternative it holds.
 * Text goes through the shared parsers, except for booleans, which accept two exact words. Empty
 * and null convert to "" as text and to no value otherwise.
 */
#include "engine/foundation/variant.h"

#include "engine/foundation/convert.h"

namespace glint {

std::string TVariant::ToText() const
{
    // Give a new Storage alternative its own overload: an arithmetic one could otherwise convert
    // silently to an existing overload.
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(TNullValue) const { return {}; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return FormatFloat(v); }
        std::string operator()(bool v) const { return v ? "yes" : "no"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, m_value);
}

std::optional<int32_t> TVariant::ToInt() const
{
    if (IsInt()) return Int();
    if (IsFloat()) return RoundHalfEvenChecked(Float());
    if (IsBool()) return Bool() ? 1 : 0;
    if (IsText()) return ParseInteger(Text());
    return std::nullopt;
}

std::optional<double> TVariant::ToFloat() const
{
    if (IsInt()) return static_cast<double>(Int());
    if (IsFloat()) return Float();
    if (IsText()) return ParseFloat(Text());
    // Booleans end here too: true has the integer form 1 but no float form.
    return std::nullopt;
}

std::optional<bool> TVariant::ToBool() const
{
    if (IsBool()) return Bool();
    if (IsInt()) return Int() != 0;
    if (IsText()) {
        if (Text() == "yes") return true;
        if (Text() == "no") return false;
    }
    return std::nullopt;
}

} // namespace glint
