// The language service: %name% macros in texts shown to the player are replaced by a text
// variable of that exact name, else by the language entry of that name (case-blind, itself
// translated again), else by nothing. The entries load from "lang\default.lng".
#pragma once

#include <string>
#include <string_view>

namespace glint {

// Without a language service the text comes back unchanged.
std::string Translate(std::string_view text, bool trimEntries);
void SetVariable(std::string_view name, std::string_view value);
// Empties the entries, loads the default language file, then languageName + ".lng" from the
// program's "Languages" folder. True when either file held a "strings" element. A default file
// that does not parse raises TEngineError.
[[nodiscard]] bool LoadLanguage(std::string_view languageName);

std::string GetLanguageId();
std::string GetLanguageName();

// The data path of the default language file (set by the start-up step).
void SetDefaultLanguageFile(std::string_view path);

// Module steps: the service exists between them.
void StartLanguageService();
void EndLanguageService();

} // namespace glint
