// Properties declared once per class: a table of rows, each with the name GetProperty and
// SetProperty answer, its getter and setter, the XML attribute (or child element) it is loaded
// from and saved to, the stored field, when it is written and its default. Property lookup,
// loading and saving walk the tables; a class's table names its parent class's table, so the
// tables of one object form a chain from its root class to its own class.
//
// A class W declares its table in a static function, rows in this order:
//
//     const TWidgetProperties& TMyWidget::ClassProperties()
//     {
//         using P = TPropertyAccess<TMyWidget>;
//         static const TWidgetPropertyTable<TMyWidget> table(&TParentWidget::ClassProperties(), {
//             // name     getter                           setter
//             {"speed", P::Get<&TMyWidget::GetSpeed>, P::Set<&TMyWidget::SetSpeed>,
//             //  XML key  stored field          written when          default
//                 "speed", &TMyWidget::m_speed, TSaveWhen::kNotDefault, 1.0},
//             {{}, nullptr, nullptr, "mode", TStoreFunctions<TMyWidget>{&LoadMode, &SaveMode}},
//         });
//         return table;
//     }
//
// A row without a name is stored only; a row without a key is a property only. A field of type
// bool is stored as yes/no, int32_t and uint8_t as integers (uint8_t saturating to 0..255),
// double as a float, uint32_t as a colour and std::string as text; anything else (child
// elements, enumerations, values read through a setter) is a pair of store functions.
// NOTE: loading writes the fields themselves, not through the setters: a setter's side effects
// (need-redraw, an effect that runs on SetVisible) belong to changes at run time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/foundation/variant.h"
#include "engine/services/attributes.h"
#include "engine/services/persist.h"

namespace glint {

class IHierStorage;

enum class TSaveWhen : uint8_t {
    kNever,      // read, never written
    kAlways,
    kNotDefault, // written when the field differs from the row's default
};

template <class W>
struct TStoreFunctions {
    void (*load)(W& object, IHierStorage* element, std::string_view key) = nullptr;
    void (*save)(W& object, IHierStorage* element, std::string_view key) = nullptr;
};

template <class W>
using TStoredField = std::variant<std::monostate, bool W::*, int32_t W::*, uint8_t W::*, double W::*, uint32_t W::*,
                                  std::string W::*, TStoreFunctions<W>>;

template <class W>
struct TPropertyRow {
    std::string_view name;                      // empty: stored only
    TVariant (*get)(W& object) = nullptr;        // nothing: not readable by name
    void (*set)(W& object, const TVariant& value) = nullptr; // nothing: not writable by name
    std::string_view key = {};                  // empty: not stored
    TStoredField<W> field = {};
    TSaveWhen when = TSaveWhen::kNever;
    TVariant def = {};
};

// The values setters receive: the variant converted to the setter's parameter type; nothing
// where it does not convert, and the setter is then not called.
template <class T>
std::optional<T> PropertyArgument(const TVariant& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value.ToBool();
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        const std::optional<int32_t> i = value.ToInt();
        if (!i) return std::nullopt;
        return static_cast<uint8_t>(*i < 0 ? 0 : *i > 255 ? 255 : *i);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return value.ToInt();
    } else if constexpr (std::is_same_v<T, double>) {
        return value.ToFloat();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.ToText();
    } else {
        static_assert(sizeof(T) == 0, "no property conversion for this parameter type");
    }
}

inline TVariant PropertyValue(bool v) { return TVariant(v); }
inline TVariant PropertyValue(int32_t v) { return TVariant(v); }
inline TVariant PropertyValue(uint8_t v) { return TVariant(static_cast<int32_t>(v)); }
inline TVariant PropertyValue(double v) { return TVariant(v); }
inline TVariant PropertyValue(std::string v) { return TVariant(std::move(v)); }
template <class T>
TVariant PropertyValue(const Ref<T>& v)
{
    return TVariant(v);
}

namespace detail {
template <class M>
struct TSetterArgument;
template <class C, class A>
struct TSetterArgument<void (C::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};
} // namespace detail

// Getters and setters of W's rows made from its member functions.
template <class W>
struct TPropertyAccess {
    template <auto Getter>
    static TVariant Get(W& object)
    {
        return PropertyValue((object.*Getter)());
    }
    template <auto Setter>
    static void Set(W& object, const TVariant& value)
    {
        using Argument = typename detail::TSetterArgument<decltype(Setter)>::Type;
        if (std::optional<Argument> converted = PropertyArgument<Argument>(value)) (object.*Setter)(*converted);
    }
};

// For store functions: a new T loaded from the first child element of that tag; nothing
// without one.
template <class T>
Ref<T> LoadOptionalChild(IHierStorage* element, std::string_view tag)
{
    if (!element || element->GetChildCount(tag) == 0) return nullptr;
    Ref<T> loaded = Create<T>();
    return LoadFromChild(loaded.Get(), element, tag, 0) ? loaded : nullptr;
}

// One table as the root class Root walks it, whatever class it belongs to.
template <class Root>
class TPropertyTableOf {
public:
    TPropertyTableOf(const TPropertyTableOf&) = delete;
    TPropertyTableOf& operator=(const TPropertyTableOf&) = delete;

    const TPropertyTableOf* GetParent() const { return m_parent; }
    // The row that answers the name for reading (writing); -1 when none does.
    virtual int FindGetter(std::string_view name) const = 0;
    virtual int FindSetter(std::string_view name) const = 0;
    virtual TVariant GetAt(Root& object, int row) const = 0;
    virtual void SetAt(Root& object, int row, const TVariant& value) const = 0;
    // The rows of every table of the chain, the root class's first.
    void LoadChain(Root& object, IHierStorage* element) const
    {
        if (m_parent) m_parent->LoadChain(object, element);
        LoadRows(object, element);
    }
    void SaveChain(Root& object, IHierStorage* element) const
    {
        if (m_parent) m_parent->SaveChain(object, element);
        SaveRows(object, element);
    }

protected:
    explicit TPropertyTableOf(const TPropertyTableOf* parent) : m_parent(parent) {}
    ~TPropertyTableOf() = default;
    virtual void LoadRows(Root& object, IHierStorage* element) const = 0;
    virtual void SaveRows(Root& object, IHierStorage* element) const = 0;

private:
    const TPropertyTableOf* m_parent;
};

// The table of class W, a descendant of Root along non-virtual bases.
template <class W, class Root>
class TPropertyTable final : public TPropertyTableOf<Root> {
    static_assert(std::is_base_of_v<Root, W>);

public:
    using Row = TPropertyRow<W>;

    TPropertyTable(const TPropertyTableOf<Root>* parent, std::initializer_list<Row> rows)
        : TPropertyTableOf<Root>(parent), m_rows(rows)
    {
    }

    int FindGetter(std::string_view name) const override
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].get && m_rows[i].name == name) return static_cast<int>(i);
        return -1;
    }
    int FindSetter(std::string_view name) const override
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].set && m_rows[i].name == name) return static_cast<int>(i);
        return -1;
    }
    TVariant GetAt(Root& object, int row) const override
    {
        return m_rows[static_cast<std::size_t>(row)].get(static_cast<W&>(object));
    }
    void SetAt(Root& object, int row, const TVariant& value) const override
    {
        m_rows[static_cast<std::size_t>(row)].set(static_cast<W&>(object), value);
    }

protected:
    void LoadRows(Root& root, IHierStorage* element) const override
    {
        W& object = static_cast<W&>(root);
        for (const Row& row : m_rows) {
            if (row.key.empty()) continue;
            std::visit([&](const auto& field) { LoadField(object, element, row, field); }, row.field);
        }
    }
    void SaveRows(Root& root, IHierStorage* element) const override
    {
        W& object = static_cast<W&>(root);
        for (const Row& row : m_rows) {
            if (row.key.empty()) continue;
            std::visit([&](const auto& field) { SaveField(object, element, row, field); }, row.field);
        }
    }

private:
    static void LoadField(W&, IHierStorage*, const Row&, std::monostate) {}
    static void LoadField(W& object, IHierStorage* element, const Row& row, TStoreFunctions<W> store)
    {
        if (store.load) store.load(object, element, row.key);
    }
    template <class T>
    static void LoadField(W& object, IHierStorage* element, const Row& row, T W::*field)
    {
        if constexpr (std::is_same_v<T, bool>) {
            object.*field = ReadBoolAttr(element, row.key, row.def.ToBool().value_or(false));
        } else if constexpr (std::is_same_v<T, int32_t>) {
            object.*field = ReadIntAttr(element, row.key, row.def.ToInt().value_or(0));
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            const int32_t v = ReadIntAttr(element, row.key, row.def.ToInt().value_or(0));
            object.*field = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        } else if constexpr (std::is_same_v<T, double>) {
            object.*field = ReadFloatAttr(element, row.key, row.def.ToFloat().value_or(0.0));
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            object.*field = ReadColorAttr(element, row.key, static_cast<uint32_t>(row.def.ToInt().value_or(0)));
        } else {
            object.*field = ReadTextAttr(element, row.key, row.def.ToText());
        }
    }

    static void SaveField(W&, IHierStorage*, const Row&, std::monostate) {}
    static void SaveField(W& object, IHierStorage* element, const Row& row, TStoreFunctions<W> store)
    {
        if (store.save) store.save(object, element, row.key);
    }
    template <class T>
    static void SaveField(W& object, IHierStorage* element, const Row& row, T W::*field)
    {
        const T& value = object.*field;
        if constexpr (std::is_same_v<T, bool>) {
            WriteBoolAttr(element, row.key, value, Writes(row, value != row.def.ToBool().value_or(false)));
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint8_t>) {
            WriteIntAttr(element, row.key, value, Writes(row, value != row.def.ToInt().value_or(0)));
        } else if constexpr (std::is_same_v<T, double>) {
            WriteFloatAttr(element, row.key, value, Writes(row, value != row.def.ToFloat().value_or(0.0)));
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            const auto def = static_cast<uint32_t>(row.def.ToInt().value_or(0));
            WriteColorAttr(element, row.key, value, Writes(row, value != def));
        } else {
            WriteTextAttr(element, row.key, value, Writes(row, value != row.def.ToText()));
        }
    }
    static bool Writes(const Row& row, bool differs)
    {
        return row.when == TSaveWhen::kAlways || (row.when == TSaveWhen::kNotDefault && differs);
    }

    std::vector<Row> m_rows;
};

} // namespace glint
