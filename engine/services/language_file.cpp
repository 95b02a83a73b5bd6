/*
 * Reads a language file through the data document reader into a plain content record. The flags
 * are set step by step, so the caller can tell a missing file from one without strings.
 */
#include "engine/services/language_file.h"

#include "engine/foundation/error.h"
#include "engine/storage/hier_storage.h"

namespace glint {

TLanguageFileContent ReadLanguageFile(const std::string& path)
{
    TLanguageFileContent content;
    TDataDocument document = ReadDataDocument(path, "");
    // Tested before the root, so a missing file returns with opened false instead of raising.
    if (document.missing) return content;
    // A file that is there but cannot be read or parsed raises to the caller, who says so.
    if (!document.root) throw TEngineError("the language file " + path + " " + document.fault);
    content.opened = true;
    const Ref<IHierStorage>& root = document.root;
    content.id = root->GetAttribute("id", TVariant("")).ToText();
    content.name = root->GetAttribute("name", TVariant("")).ToText();
    Ref<IHierStorage> strings = root->FindChild("strings");
    if (!strings) return content;
    content.hasStrings = true;
    const int count = strings->GetChildCount("string");
    for (int i = 0; i < count; ++i) {
        Ref<IHierStorage> entry = strings->GetChild("string", i);
        if (!entry) continue;
        std::string name = entry->GetAttribute("name", TVariant("")).ToText();
        // Repeated names are all kept, in order; LoadLanguage lets the later text replace the
        // earlier.
        if (!name.empty()) content.entries.emplace_back(std::move(name), entry->GetText().ToText());
    }
    return content;
}

} // namespace glint
