// Storage files come from disk: any bytes, read as an enciphered hexadecimal text or as plain
// XML, must load or fail cleanly, and a storage that loads must answer every walk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/error.h"
#include "engine/storage/cipher.h"
#include "engine/storage/hier_storage.h"

namespace {

void Walk(glint::IHierStorage* e, int depth)
{
    if (!e || depth > 64) return;
    for (int i = 0; i < e->GetAttributeCount(); ++i) (void)e->GetAttributeValue(i, glint::TVariant(""));
    (void)e->GetContent();
    (void)e->FindPath("a/b", "list");
    const int count = e->GetChildCount("");
    for (int i = 0; i < count && i < 64; ++i) Walk(e->GetChild("", i).Get(), depth + 1);
}

void Load(std::string_view text)
{
    try {
        glint::Ref<glint::IHierStorage> root = glint::ParseStorage(text);
        Walk(root.Get(), 0);
        if (auto* document = dynamic_cast<glint::IHierStorageRoot*>(root.Get())) (void)document->SaveToText();
    } catch (const glint::TEngineError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Load(bytes);
    Load(glint::TCipher_Xtea("GlintOptions-15").Code(bytes, 1, 16));
    return 0;
}
