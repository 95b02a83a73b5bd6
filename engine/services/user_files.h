// The user data folder and the text files the program keeps there for the player: options,
// profiles, high scores, the statistics log, level previews.
//
// The folder is the per-user data folder ($XDG_DATA_HOME, else ~/.local/share) followed by the
// maker and the product folder, created on demand with owner-only rights. It is never opened
// to other users: any local user could otherwise rewrite another's saves.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// The user data folder with a trailing "\" (worked out anew on every call). The per-user data
// folder itself when the maker or product folder cannot be made; the program folder when there
// is no per-user data folder.
std::string GetUserDataPath();

// The file's text lines, each followed by CR LF; "" when it is missing or cannot be read.
std::string ReadUserFile(std::string_view fileName);
// The text's lines, each followed by CR LF, written to the user data folder (or the program
// folder) so that a crash never leaves a half-written file. False when the file could not be
// written or the name leaves the folder (absolute, or with a ".." component).
bool WriteUserFile(std::string_view text, std::string_view fileName);
bool WriteAppFile(std::string_view text, std::string_view fileName);

// Moves an existing user file that cannot be read aside (fileName + ".bad"), so that the next
// save does not replace the player's data with an empty store. Logged.
void SetAsideUserFile(std::string_view fileName);

// Would open the path to all users. It grants nothing here: the user folder stays private.
void GrantAccess(std::string_view path);

// The lines of a text (CR LF, CR and LF all end a line) each followed by CR LF.
std::string ToCrLfLines(std::string_view text);

} // namespace glint
