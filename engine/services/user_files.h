// The user data folder: the game's own folder for the player's files (options, profiles, high
// scores, level records, the statistics log, level previews). The files themselves are read
// and written through the user store (engine/services/user_store.h).
//
// The folder is the per-user data folder ($XDG_DATA_HOME when it is absolute, else
// ~/.local/share) followed by the maker and the product folder. Missing folders of that chain
// are made owner-only (0700), and the game's two folders are tightened to 0700 when looser:
// any local user could otherwise rewrite another's saves. It is never opened to other users.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glint {

// The user data folder with a trailing "\" (worked out anew on every call); "" when it cannot
// be had (a file where a folder should be, a folder that cannot be made or is not the player's
// own), said once per run on stderr. The player's files are then neither read nor written:
// they never go to a folder that is not the game's own.
std::string GetUserDataPath();

// The native path of a player's file in the user data folder; nothing, with one log line, when
// there is no user folder or the name would leave it (absolute, or with a ".." component; "/"
// and "\" both separate). The path's existing components are matched without regard to case.
std::optional<std::string> UserFilePath(std::string_view fileName);

// True when the name stays inside the folder it is taken from: relative, no ".." component,
// no NUL ("/" and "\" both separate, and nothing else groups or escapes a component).
bool StaysInFolder(std::string_view fileName);

// Would open the path to all users. It grants nothing here: the user folder stays private.
void GrantAccess(std::string_view path);

// The lines of a text (CR LF, CR and LF all end a line) each followed by CR LF.
std::string ToCrLfLines(std::string_view text);

// Logs the message unless the same message was logged before in this run, so that a state
// that every call meets (no user folder, a file left alone) is said once.
void LogErrorOnce(std::string_view tag, std::string_view message);

// A new run: the folder is opened afresh (its stale temporary files removed) and every
// message may be said once more.
void ResetUserFolderState();

// Names the game's own folder itself (an absolute native path) in place of the per-user data
// folder's maker and product folders, for a tool that plays the game with a folder of the
// caller's; it is made and kept owner-only as the game's own folder is. "" restores the
// per-user folder. Starts a new run of the folder state.
void SetUserDataFolder(std::string_view folder);

} // namespace glint
