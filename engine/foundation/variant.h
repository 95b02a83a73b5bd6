// The variant value that properties, params and collection addresses carry: empty, null,
// integer, float, boolean or UTF-8 text. Conversions answer "no value" (std::nullopt) where
// the value does not convert, so that setters can ignore it and defaults stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace glint {

struct TNullValue {
    friend bool operator==(TNullValue, TNullValue) { return true; }
};

class TVariant {
public:
    using Storage = std::variant<std::monostate, TNullValue, int32_t, double, bool, std::string>;

    TVariant() = default;
    TVariant(TNullValue) : m_value(TNullValue{}) {}
    TVariant(int32_t v) : m_value(v) {}
    TVariant(double v) : m_value(v) {}
    TVariant(bool v) : m_value(v) {}
    TVariant(std::string v) : m_value(std::move(v)) {}
    TVariant(std::string_view v) : m_value(std::string(v)) {}
    TVariant(const char* v) : m_value(std::string(v)) {}
    // Other integer and float widths would pick an unintended overload; say which one is meant.
    template <class T>
    TVariant(T) = delete;

    static TVariant Null() { return TVariant(TNullValue{}); }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsNull() const { return std::holds_alternative<TNullValue>(m_value); }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsInt() const { return std::holds_alternative<int32_t>(m_value); }
    bool IsFloat() const { return std::holds_alternative<double>(m_value); }
    bool IsBool() const { return std::holds_alternative<bool>(m_value); }
    bool IsText() const { return std::holds_alternative<std::string>(m_value); }

    // Unchecked accessors: call only after the matching Is... test.
    int32_t Int() const { return std::get<int32_t>(m_value); }
    double Float() const { return std::get<double>(m_value); }
    bool Bool() const { return std::get<bool>(m_value); }
    const std::string& Text() const { return std::get<std::string>(m_value); }

    // Text form: empty and null give "", integers decimal, floats in the stored float form
    // ("." as the point, up to 15 significant digits), booleans "yes"/"no".
    std::string ToText() const;
    // Integers as they are; floats rounded half to even (no value when out of range); booleans
    // 1 and 0; texts by the integer reading (decimal, or hexadecimal after "$", "x", "0x").
    std::optional<int32_t> ToInt() const;
    // Integers and floats as numbers; texts with "." as the point whatever the locale.
    std::optional<double> ToFloat() const;
    // Booleans as they are; texts "yes" and "no" (exact case); integers non-zero is true.
    std::optional<bool> ToBool() const;

    const Storage& Raw() const { return m_value; }
    friend bool operator==(const TVariant& a, const TVariant& b) { return a.m_value == b.m_value; }

private:
    Storage m_value;
};

} // namespace glint
