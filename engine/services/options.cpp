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

struct TOptionsStore {
    Ref<IHierStorage> root;
};

std::unique_ptr<TOptionsStore>& Store()
{
    static std::unique_ptr<TOptionsStore> store;
    return store;
}

IHierStorage* Loaded()
{
    TOptionsStore* store = Store().get();
    if (!store) return nullptr;
    if (store->root) return store->root.Get();
    // A file that cannot be read stays as it is (the user store refuses to save over it), so
    // the fresh store below lives in memory only for this run.
    TStoreLoad load = LoadUserStore(kOptionsFile, kOptionsKey);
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
    child->SetText(TVariant(value));

    auto* rootDocument = dynamic_cast<IHierStorageRoot*>(root);
    if (!rootDocument) return false;
    return SaveUserStore(kOptionsFile, kOptionsKey, rootDocument->SaveToText());
}

bool UpdateOption(std::string_view name, const std::function<std::string(std::string_view)>& next)
{
    if (!Loaded()) return false;
    TUserFileLock lock(kOptionsLockFile);
    // Read afresh under the lock: another instance may have saved since this one loaded. A
    // file that no longer loads keeps what this run holds.
    if (TStoreLoad fresh = LoadUserStore(kOptionsFile, kOptionsKey); fresh.root)
        Store()->root = fresh.root;
    const std::optional<std::string> old = GetOption(name);
    if (!old) return false;
    return SetOption(name, next(*old));
}

void StartOptionsStore() { Store() = std::make_unique<TOptionsStore>(); }
void EndOptionsStore() { Store().reset(); }

} // namespace glint
