// What a button may hand to the desktop's opener. The opener launches whatever it is given
// (a .desktop file, a script, an address of any scheme), so data names only web pages and
// documents: anything else is refused with one log line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glint {

// An http or https address (scheme in any case) without blanks or control characters.
[[nodiscard]] bool IsOpenableAddress(std::string_view address);

// A data path that names a regular file inside the program folder (after "..", "." and
// symbolic links are resolved, as the engine's opener resolves it), without any execute bit,
// whose extension is a document's: .txt, .htm, .html, .pdf, .png, .jpg, .jpeg (any case).
// The file's own absolute path, to be opened in place of the data path; nothing when refused.
[[nodiscard]] std::optional<std::string> OpenableDocument(std::string_view path);

} // namespace glint
