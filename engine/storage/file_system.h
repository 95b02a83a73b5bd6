// File-system access for data paths. Data paths use "\" between components ("/" is accepted
// too) and were written for a case-blind file system: each component is looked up exactly
// first, then without regard to ASCII case. Native paths ("/" separated) are made only here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glint {

// "/" becomes "\" (the data-path form) and back.
std::string ToDataPath(std::string_view path);
std::string ToNativePath(std::string_view path);

// The native path of a data path: each component that exists is taken exactly as it exists
// on disk (its exact name first, else a name equal without regard to ASCII case); from the
// first component that exists in neither form on, the rest is kept as given.
std::string ResolveNativePath(std::string_view path);

bool FileExists(std::string_view path);   // a regular file (symbolic links followed)
bool FolderExists(std::string_view path); // a folder

// The current folder in the data-path form, without a trailing "\".
std::string GetCurrentFolder();

// Creates the folder and its missing parents; true when it exists afterwards. A trailing "\"
// is ignored. An empty path raises TEngineError.
bool CreateFolderChain(std::string_view path);

// Replaces the file's content so that a crash or a full disk never leaves it half written:
// the bytes go to a new file in the same folder, are flushed to disk, and that file is then
// renamed over the old one (which keeps its permissions). On failure the old file is left as
// it was, the reason is logged and the result is false.
[[nodiscard]] bool WriteFileAtomically(std::string_view path, std::string_view bytes);

// The folders the program may write into (data or native paths). Paths named by data files
// (a storage spec's "file", say) must not make the game write over anything else of the
// player's. Empty (the default): anywhere, as the data tools and tests need.
void SetWritableFolders(std::vector<std::string> folders);
// True when the path lies in one of the writable folders (after "..", "." and symbolic links
// are resolved), or when none is set.
bool IsWritableLocation(std::string_view path);

} // namespace glint
