// File-system access for data paths. Data paths use "\" between components ("/" is accepted
// too) and were written for a case-blind file system: each component is looked up exactly
// first, then without regard to ASCII case. Native paths ("/" separated) are made only here.
#pragma once

#include <cstddef>
#include <functional>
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
[[nodiscard]] bool CreateFolderChain(std::string_view path);

// The rights of a file that WriteFileAtomically writes: those of the file it replaces (a new
// one gets 0666 less the umask), or owner-only (0600) whatever the old file had.
enum class TFileRights { KeepOld, OwnerOnly };

// Replaces the file's content so that a crash or a full disk never leaves it half written:
// the bytes go to a new file in the same folder (".NAME.PID.N.tmp"), are flushed to disk, and
// that file is then renamed over the old one. On failure the old file is left as it was, the
// reason is logged and the result is false.
[[nodiscard]] bool WriteFileAtomically(std::string_view path, std::string_view bytes,
                                       TFileRights rights = TFileRights::KeepOld);

// Removes the temporary files that WriteFileAtomically left in the folder (a native path)
// when its process died mid-save: those whose process is gone, or that carry this process's
// own number (left by an earlier process of that number). Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& nativeFolder);

// What ReadRegularFile found. Unreadable covers rights, I/O errors, anything but a regular
// file (a FIFO, a device, a folder) and a file larger than the bound.
enum class TReadStatus { Ok, Missing, Unreadable };
struct TFileRead {
    TReadStatus status = TReadStatus::Missing;
    std::string bytes;  // Ok only
    std::string reason; // Unreadable only: why, for the caller's log line
};
// Reads a whole regular file (a native path; symbolic links are followed) of at most maxBytes
// bytes. Opening never blocks, so a FIFO in place of the file is refused, not waited on.
// Logs nothing: the caller knows what the file is for.
[[nodiscard]] TFileRead ReadRegularFile(const std::string& nativePath, std::size_t maxBytes);

// Test seam for the reader and the writer above: called before each of their system calls;
// a non-zero result makes that call fail with that error number (ENOSPC, EIO...). Empty (the
// default) lets every call through.
enum class TFileCall { OpenRead, Read, OpenWrite, Write, Sync, Close, Rename };
using FileFaultHook = std::function<int(TFileCall call)>;
void SetFileFaultHook(FileFaultHook hook);

// The folders the program may write into (data or native paths). Paths named by data files
// (a storage spec's "file", say) must not make the game write over anything else of the
// player's. Empty (the default): anywhere, as the data tools and tests need.
void SetWritableFolders(std::vector<std::string> folders);
// True when the path lies in one of the writable folders (after "..", "." and symbolic links
// are resolved), or when none is set.
bool IsWritableLocation(std::string_view path);

} // namespace glint
