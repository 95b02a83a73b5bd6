// Reading one language file: root attributes "id" and "name", then the "string" entries of its
// first "strings" child, in document order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace glint {

struct TLanguageFileContent {
    bool opened = false;     // the file could be read
    bool hasStrings = false; // it held a "strings" element
    std::string id;
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries; // (name, text), names not empty
};

// A file that cannot be opened gives opened = false; one that cannot be read, is empty or does
// not parse raises TEngineError, which says which file and why.
TLanguageFileContent ReadLanguageFile(const std::string& path);

} // namespace glint
