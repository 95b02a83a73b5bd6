// The options store: named option texts ("SessionID", the persistent game params) in the
// enciphered "options.dat" of the user data folder, loaded on first use and saved after every
// change, through the user store (a file that cannot be read is kept and not saved over).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace glint {

// The text of the option ("" when it has none); nothing only when the store cannot exist.
std::optional<std::string> GetOption(std::string_view name);
// Sets the option and saves the whole store at once; false when the name is not a valid XML
// element name or the file could not be written.
[[nodiscard]] bool SetOption(std::string_view name, std::string_view value);

// Reads the option afresh from the file and sets it to next(its text), holding the options
// lock, so that instances started together never both read the same value; false as SetOption.
[[nodiscard]] bool UpdateOption(std::string_view name, const std::function<std::string(std::string_view)>& next);

// Module steps: the store exists between them, loaded on first use.
void StartOptionsStore();
void EndOptionsStore();

} // namespace glint
