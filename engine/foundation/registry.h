// The class registry: data names a class by its type key and the registry creates it.
// Keys match without regard to ASCII case; a class may be registered under several keys and
// then answers the first. A registered class declares its key beside its definition
// (`static constexpr std::string_view kTypeKey`); each module registers its classes in one

// registration function that the start-up step calls in dependency order, and nothing
// registers from a static initialiser.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>

#include "engine/foundation/object.h"

namespace glint {

using ClassFactory = Ref<TAbstractObject> (*)();

// Adds (key, class); a key that is already present is refused with TEngineError.
void RegisterTypeKey(std::type_index cls, ClassFactory factory, std::string_view key);

template <class T>
void RegisterTypeKey(std::string_view key)
{
    RegisterTypeKey(typeid(T), [] { return Ref<TAbstractObject>(new T()); }, key);
}
// Under the key the class declares; a class with further keys registers those by name after.
template <class T>
void RegisterTypeKey()
{
    RegisterTypeKey<T>(T::kTypeKey);
}

// Key of the first entry registered for exactly that class; "" when it has none.
std::string TypeKeyOf(std::type_index cls);
template <class T>
std::string TypeKeyOf()
{
    return TypeKeyOf(typeid(T));
}
// Key of an object's own (most derived) class.
std::string TypeKeyOf(const TAbstractObject& object);

// Type key, optionally followed by an init string in braces: "Sound" or "Sound{a=1}".
// Nothing for an unknown key. The object is constructed with the init string.
Ref<TAbstractObject> CreateByTypeString(std::string_view typeString);

bool IsTypeKeyRegistered(std::string_view key);

// Empties the registry (module end step; tests that register their own classes).
void ClearRegistry();

// Registers for the life of a scope and removes the key again (tests only).
class TScopedTypeKey {
public:
    template <class T>
    static TScopedTypeKey Of(std::string_view key)
    {
        RegisterTypeKey<T>(key);
        return TScopedTypeKey(key);
    }
    template <class T>
    static TScopedTypeKey Of()
    {
        return Of<T>(T::kTypeKey);
    }
    TScopedTypeKey(TScopedTypeKey&& other) noexcept : m_key(std::move(other.m_key)) {}
    TScopedTypeKey(const TScopedTypeKey&) = delete;
    ~TScopedTypeKey();

private:
    explicit TScopedTypeKey(std::string_view key) : m_key(key) {}
    std::string m_key;
};

} // namespace glint
