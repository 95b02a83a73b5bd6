#include "engine/services/language_file.h"

#include "engine/storage/data_path.h"
#include "engine/storage/hier_storage.h"
#include "engine/storage/stream.h"

namespace glint {

TLanguageFileContent ReadLanguageFile(const std::string& path)
{
    TLanguageFileContent content;
    std::unique_ptr<TStream> stream = OpenDataStream(path, true);
    if (!stream) return content;
    const std::optional<std::string> bytes = ReadToEnd(*stream);
    if (!bytes) return content;
    content.opened = true;
    // A text that the XML parser rejects raises to the caller.
    Ref<IHierStorage> root = ParseStorage(*bytes);
    if (!root) return content;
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
        if (!name.empty()) content.entries.emplace_back(std::move(name), entry->GetText().ToText());
    }
    return content;
}

} // namespace glint
