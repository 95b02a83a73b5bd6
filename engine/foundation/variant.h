// The variant value that properties, params and collection addresses carry: empty, null,
// integer, float, boolean, UTF-8 text, or an interface value (a reference to an object, as
// widget properties hand surfaces and widgets to one another). Conversions answer "no value"
// (std::nullopt) where the value does not convert, so that setters can ignore it and defaults
// stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/foundation/object.h"

namespace glint {

struct TNullValue {
    friend bool operator==(TNullValue, TNullValue) { return true; }
};

// One reference to an object, as a variant holds it. NOTE: the copy, move and destruction are
// out of line: inlined into std::variant's visits, g++ 12 reports bogus uninitialised reads and
// frees for the reference count.
class TObjectValue {
public:
    explicit TObjectValue(TAbstractObject* object) noexcept;
    TObjectValue(const TObjectValue& other) noexcept;
    TObjectValue(TObjectValue&& other) noexcept;
    TObjectValue& operator=(const TObjectValue& other) noexcept;
    TObjectValue& operator=(TObjectValue&& other) noexcept;
    ~TObjectValue();

    TAbstractObject* Get() const noexcept { return m_object; }
    friend bool operator==(const TObjectValue& a, const TObjectValue& b) { return a.m_object == b.m_object; }

private:
    TAbstractObject* m_object;
};

class TVariant {
public:
    using Storage = std::variant<std::monostate, TNullValue, int32_t, double, bool, std::string, TObjectValue>;

    TVariant() = default;
    TVariant(TNullValue) : m_value(TNullValue{}) {}
    TVariant(int32_t v) : m_value(v) {}
    TVariant(double v) : m_value(v) {}
    TVariant(bool v) : m_value(v) {}
    TVariant(std::string v) : m_value(std::move(v)) {}
    TVariant(std::string_view v) : m_value(std::string(v)) {}
    TVariant(const char* v) : m_value(std::string(v)) {}
    // An interface value; a null reference gives the empty value.
    template <class T>
    TVariant(const Ref<T>& object)
    {
        if (object) m_value = TObjectValue(static_cast<TAbstractObject*>(object.Get()));
    }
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
    bool IsObject() const { return std::holds_alternative<TObjectValue>(m_value); }

    // Unchecked accessors: call only after the matching Is... test.
    int32_t Int() const { return std::get<int32_t>(m_value); }
    double Float() const { return std::get<double>(m_value); }
    bool Bool() const { return std::get<bool>(m_value); }
    const std::string& Text() const { return std::get<std::string>(m_value); }
    // The interface value as interface I; nothing for any other value, or for an object that
    // does not answer I.
    template <class I>
    Ref<I> ObjectAs() const
    {
        if (!IsObject()) return nullptr;
        return Ref<I>(dynamic_cast<I*>(std::get<TObjectValue>(m_value).Get()));
    }

    // Text form: empty, null and interface values give "", integers decimal, floats in the
    // stored float form ("." as the point, up to 15 significant digits), booleans "yes"/"no".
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
