#include "engine/services/options.h"

#include <memory>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/product.h"
#include "engine/services/user_files.h"
#include "engine/storage/cipher.h"
#include "engine/storage/hier_storage.h"

namespace glint {

namespace {

struct TOptionsStore {
    Ref<IHierStorage> root;
    // The file on disk could not be read: it is kept aside before the first save replaces it.
    bool keepAsideBeforeSave = false;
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
    const std::string text = ReadUserFile(kOptionsFile);
    if (!text.empty()) {
        try {
            const std::string xml = TCipher_Xtea(kOptionsKey).Code(text, 1, 16);
            Ref<IHierStorage> parsed = ParseStorage(xml);
            if (parsed && !parsed->GetName().empty()) store->root = parsed;
        } catch (const TEngineError& e) {
            LogError("options", std::string("options file does not parse: ") + e.what());
        }
        if (!store->root) store->keepAsideBeforeSave = true;
    }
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
    const std::string text = TCipher_Xtea(kOptionsKey).Code(rootDocument->SaveToText(), 0, 16);
    if (Store()->keepAsideBeforeSave) {
        SetAsideUserFile(kOptionsFile);
        Store()->keepAsideBeforeSave = false;
    }
    return WriteUserFile(text, kOptionsFile);
}

void StartOptionsStore() { Store() = std::make_unique<TOptionsStore>(); }
void EndOptionsStore() { Store().reset(); }

} // namespace glint
