/*
 * Keeps a table of class factories and finds them by case-folded key or by class. Both maps hold
 * positions in the entries vector, so registration can simply append, while a removal has to
 * rebuild them. Creation by text splits off the init string, calls the factory and then runs the
 * new object's construction hooks.
 */
#include "engine/foundation/registry.h"

#include <unordered_map>
#include <vector>

#include "engine/foundation/error.h"
#include "engine/foundation/text.h"

namespace glint {

namespace {

struct TEntry {
    std::string key;
    std::type_index cls;
    ClassFactory factory;
};

// Entries in registration order, indexed by the ASCII-upper-cased key and by the class (its
// first entry).
struct TRegistry {
    std::vector<TEntry> entries;
    std::unordered_map<std::string, std::size_t> byKey;
    std::unordered_map<std::type_index, std::size_t> byClass;

    void Reindex()
    {
        byKey.clear();
        byClass.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            byKey.emplace(UpperAscii(entries[i].key), i);
            byClass.emplace(entries[i].cls, i);
        }
    }
};

TRegistry& TheRegistry()
{
    static TRegistry registry;
    return registry;
}

} // namespace

void RegisterTypeKey(std::type_index cls, ClassFactory factory, std::string_view key)
{
    TRegistry& r = TheRegistry();
    std::string folded = UpperAscii(key);
    // Checked before anything is changed, so a refused key leaves the registry as it was.
    if (r.byKey.count(folded) != 0)
        throw TEngineError("type key registered twice: " + std::string(key));
    r.byKey.emplace(std::move(folded), r.entries.size());
    // Does nothing when the class already has an entry, which keeps its first key as the answer of
    // TypeKeyOf.
    r.byClass.emplace(cls, r.entries.size());
    r.entries.push_back({std::string(key), cls, factory});
}

std::string TypeKeyOf(std::type_index cls)
{
    const TRegistry& r = TheRegistry();
    const auto found = r.byClass.find(cls);
    return found == r.byClass.end() ? std::string() : r.entries[found->second].key;
}

std::string TypeKeyOf(const TAbstractObject& object) { return TypeKeyOf(typeid(object)); }

bool IsTypeKeyRegistered(std::string_view key)
{
    return TheRegistry().byKey.count(UpperAscii(key)) != 0;
}

Ref<TAbstractObject> CreateByTypeString(std::string_view typeString)
{
    // "Sound{a=1}" gives the key "Sound" and the init string "a=1"; without a brace the whole text
    // is the key.
    std::string_view key = typeString;
    std::string_view initString;
    const auto brace = typeString.find('{');
    if (brace != std::string_view::npos) {
        key = typeString.substr(0, brace);
        // The last character is taken for the closing brace without looking at it.
        initString = typeString.substr(brace + 1);
        // "Sound{" leaves nothing after the brace, and remove_suffix on an empty view is
        // undefined.
        if (!initString.empty()) initString.remove_suffix(1);
    }
    const TRegistry& r = TheRegistry();
    const auto found = r.byKey.find(UpperAscii(key));
    if (found == r.byKey.end()) return nullptr;
    Ref<TAbstractObject> object = r.entries[found->second].factory();
    object->Construct(initString);
    return object;
}

void ClearRegistry()
{
    TheRegistry().entries.clear();
    TheRegistry().byKey.clear();
    TheRegistry().byClass.clear();
}

TScopedTypeKey::~TScopedTypeKey()
{
    if (m_key.empty()) return;
    TRegistry& r = TheRegistry();
    const auto found = r.byKey.find(UpperAscii(m_key));
    if (found == r.byKey.end()) return;
    // Erasing moves later entries down by one, so the stored positions are stale until Reindex has
    // run.
    r.entries.erase(r.entries.begin() + static_cast<std::ptrdiff_t>(found->second));
    r.Reindex();
}

} // namespace glint
