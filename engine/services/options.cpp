#include "engine/services/options.h"

#include <memory>

#include "engine/foundation/log.h"
#include "engine/services/product.h"
#include "engine/services/user_store.h"
#include "engine/storage/hier_storage.h"

namespace glint {

namespace {

// Held around the session number's read-modify-write; a file of its own, since the options
// file itself is replaced by every save.
constexpr char kOptionsLockFile[] = "options.lock";

struct OptionsStore {
    Ref<IHierStorage> root;
};

std::unique_ptr<OptionsStore>& Store()
{
    static std::unique_ptr<OptionsStore> store;
    return store;
}

bool IsXmlName(std::string_view name)
{
    if (name.empty()) return false;
    auto nameStart = [](unsigned char c) { return c == '_' || c == ':' || std::isalpha(c) || c >= 0x80; };
    auto nameChar = [&](unsigned char c) { return nameStart(c) || std::isdigit(c) || c == '-' || c == '.'; };
    if (!nameStart(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
        if (!nameChar(static_cast<unsigned char>(c))) return false;
    // Names beginning with "xml" in any case are reserved.
    return !(name.size() >= 3 && (name[0] | 32) == 'x' && (name[1] | 32) == 'm' && (name[2] | 32) == 'l');
}

IHierStorage* Loaded()
{
    OptionsStore* store = Store().get();
    if (!store) return nullptr;
    if (store->root) return store->root.Get();
    // A file that cannot be read stays as it is (the user store refuses to save over it), so
    // the fresh store below lives in memory only for this run.
    StoreLoad load = LoadUserStore(product::kOptionsFile, product::kOptionsKey);
    store->root = load.root;
    if (!store->root) store->root = Query<IHierStorage>(NewStorage("options"));
    return store->root.Get();
}

} // namespace

std::optional<std::string> GetOption(std::string_view name)
{
    IHierStorage* root = Loaded();
    if (!root) return std::nullopt;
    if (!IsXmlName(name)) return std::string();
    Ref<IHierStorage> child = root->FindChild(name);
    return child ? child->GetText().ToText() : std::string();
}

bool SetOption(std::string_view name, std::string_view value)
{
    IHierStorage* root = Loaded();
    if (!root) return false;
    if (!IsXmlName(name)) {
        LogError("options", "refused an option name that is not an XML name: " + std::string(name));
        return false;
    }
    Ref<IHierStorage> child = root->FindChild(name);
    if (!child) child = root->AddChild(name);
    if (!child) return false;
    child->SetText(Variant(value));

    auto* rootDocument = dynamic_cast<IHierStorageRoot*>(root);
    if (!rootDocument) return false;
    return SaveUserStore(product::kOptionsFile, product::kOptionsKey, rootDocument->SaveToText());
}

bool UpdateOption(std::string_view name, const std::function<std::string(std::string_view)>& next)
{
    if (!Loaded()) return false;
    TUserFileLock lock(kOptionsLockFile);
    // Read afresh under the lock: another instance may have saved since this one loaded. A
    // file that no longer loads keeps what this run holds.
    if (StoreLoad fresh = LoadUserStore(product::kOptionsFile, product::kOptionsKey); fresh.root)
        Store()->root = fresh.root;
    const std::optional<std::string> old = GetOption(name);
    if (!old) return false;
    return SetOption(name, next(*old));
}

void StartOptionsStore() { Store() = std::make_unique<OptionsStore>(); }
void EndOptionsStore() { Store().reset(); }

} // namespace glint
