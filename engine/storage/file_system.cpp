/*
 * Maps data paths to the names found on disk and does the file work on them. ResolveNativePath is
 * the base of the existence tests, folder creation, the writable-folder check and the writer;
 * ReadRegularFile and RemoveStaleTemporaryFiles take native paths as they are. The writer resolves
 * the target, checks the location, fills and syncs a temporary file and renames it into place, and
 * TemporaryFileOwner parses the names that TemporaryName builds, so the two must change together.
 * Failures are passed through errno, whose text has to be taken before any cleanup call. The
 * writable folders, the fault hook and the name counter are process-wide.
 */
#include "engine/storage/file_system.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"

namespace glint {

namespace {

constexpr char kTag[] = "storage";

// An empty folder stands for the current one and adds no separator, so a relative path stays
// relative: "" and "a" give "a", whereas "/" and "a" give "/a".
std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty()) return std::string(name);
    std::string out = folder;
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as present
// and keeps its exact name.
bool EntryExists(const std::string& nativePath)
{
    struct stat info {};
    return ::lstat(nativePath.c_str(), &info) == 0;
}

// The entry of the folder whose name equals `name` without regard to ASCII case; when several
// do, the least in byte order, so that the choice does not depend on the folder's order.
std::string FindCaseBlind(const std::string& folder, std::string_view name)
{
    // A folder that cannot be listed gives the same empty result as one without a match;
    // ResolveNativePath then keeps the name as given.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        // With both "Data" and "data" on disk, a request for "DATA" gives "Data", as upper-case
        // letters sort first. The name is copied because readdir may reuse its entry on the next
        // call.
        if (SameTextAscii(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    ::closedir(dir);
    return best;
}

// Must be called before anything else that can change errno; the cleanup paths below therefore
// store its text before they close or unlink.
std::string ErrorText() { return std::strerror(errno); }

// An empty path resolves to an empty name and is neither a file nor a folder. The mask leaves just
// the file type, so permission bits play no part in the comparison.
bool StatIs(std::string_view path, mode_t kind)
{
    const std::string native = ResolveNativePath(path);
    if (native.empty()) return false;
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

} // namespace

std::string ToDataPath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string ToNativePath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Builds the result one component at a time, looking each one up in the part resolved so far. With
// "data/img" on disk, "Data\IMG\new.png" gives "data/img/new.png": two components take their disk
// names and the last, which does not exist, keeps its own.
std::string ResolveNativePath(std::string_view path)
{
    const std::string native = ToNativePath(path);
    if (native.empty()) return {};
    std::string resolved = native.front() == '/' ? "/" : "";
    // Turns false at the first component without a match; nothing can exist below it, so the
    // remaining components are appended without searching folders.
    bool existing = true;
    std::size_t start = 0;
    while (start <= native.size()) {
        std::size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        const std::string_view component(native.data() + start, end - start);
        start = end + 1;
        // Doubled and trailing separators produce empty components, which are dropped: "a//b/"
        // resolves to "a/b".
        if (component.empty()) continue;
        const std::string exact = Join(resolved, component);
        // "." and ".." pass through unchanged; collapsing them here as text could give a different
        // folder when the component before is a symbolic link.
        if (!existing || component == "." || component == ".." || EntryExists(exact)) {
            resolved = exact;
            continue;
        }
        const std::string match = FindCaseBlind(resolved, component);
        if (match.empty()) {
            existing = false;
            resolved = exact;
        } else {
            resolved = Join(resolved, match);
        }
    }
    return resolved.empty() ? "." : resolved;
}

bool FileExists(std::string_view path) { return StatIs(path, S_IFREG); }

bool FolderExists(std::string_view path) { return StatIs(path, S_IFDIR); }

std::string GetCurrentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    // If the current folder cannot be determined, "." still names it for relative use.
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
    return ToDataPath(buffer.data());
}

bool CreateFolderChain(std::string_view path)
{
    if (path.empty()) throw TEngineError("CreateFolderChain: empty path");
    // Resolving first makes the chain continue inside existing folders that differ in case instead
    // of creating a second one beside them.
    const std::string native = ResolveNativePath(path);
    // Each prefix that ends at a separator, then the whole path; existing ones are skipped.
    // The file-system root needs no creating.
    for (std::size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
        // For "/a/b" the prefixes are "/a" and then "/a/b": the search starts at index 1 to pass
        // over the root, and when no separator is left, substr with npos yields the whole path.
        const std::string prefix = native.substr(0, end);
        struct stat info {};
        if (!prefix.empty() && ::stat(prefix.c_str(), &info) != 0) {
            // EEXIST is accepted because another process may create the folder between the stat
            // and the mkdir.
            if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
                LogError(kTag, "cannot create folder " + prefix + ": " + ErrorText());
                return false;
            }
        }
        if (end == std::string::npos) break;
    }
    struct stat info {};
    // The loop skips any prefix that exists, even if it is a file, so the end result is checked to
    // be a folder.
    if (::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    LogError(kTag, "not a folder: " + native);
    return false;
}

namespace {

std::vector<std::filesystem::path>& WritableFolders()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

// Gives an absolute path with symbolic links resolved as far as the path exists; the part that
// does not exist yet is kept, so a file about to be created can be checked too. An empty result
// means failure.
std::filesystem::path Canonical(std::string_view path)
{
    std::error_code error;
    std::filesystem::path native = std::filesystem::absolute(ResolveNativePath(path), error);
    if (error) return {};
    std::filesystem::path canonical = std::filesystem::weakly_canonical(native, error);
    return error ? std::filesystem::path() : canonical.lexically_normal();
}

} // namespace

void SetWritableFolders(std::vector<std::string> folders)
{
    WritableFolders().clear();
    for (const std::string& folder : folders) {
        // Folders are stored in canonical form, the same form in which IsWritableLocation puts its
        // target, so the two compare by component. A relative folder is fixed against the current
        // folder at this moment and does not move with later changes of it.
        std::filesystem::path canonical = Canonical(folder);
        if (!canonical.empty()) WritableFolders().push_back(canonical);
    }
}

bool IsWritableLocation(std::string_view path)
{
    if (WritableFolders().empty()) return true;
    const std::filesystem::path target = Canonical(path);
    // A target that cannot be brought into canonical form is refused, since its real location is
    // unknown.
    if (target.empty()) return false;
    for (const std::filesystem::path& folder : WritableFolders()) {
        // Whole components are compared, not characters: the folder "/home/game" holds
        // "/home/game/save" but not "/home/game2/save". The folder itself also counts as inside.
        // An empty component, left by a trailing separator, ends the folder's list.
        auto t = target.begin();
        auto f = folder.begin();
        while (f != folder.end() && !f->empty() && t != target.end() && *f == *t) ++f, ++t;
        if (f == folder.end() || f->empty()) return true; // every component of the folder matched
    }
    return false;
}

namespace {

FileFaultHook& FaultHook()
{
    static FileFaultHook hook;
    return hook;
}

// True when the seam fails this call; errno then holds the injected error.
bool Injected(TFileCall call)
{
    // Calling an empty std::function throws, so the usual case without a hook leaves before the
    // call.
    if (!FaultHook()) return false;
    const int error = FaultHook()(call);
    if (error == 0) return false;
    errno = error;
    return true;
}

// The writer's temporary name beside the target: hidden, and naming the process that writes.
std::string TemporaryName(const std::string& name, unsigned counter)
{
    // The second save made by process 4321, if it writes "save.dat", uses ".save.dat.4321.2.tmp".
    return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter) + ".tmp";
}

// The writing process of a temporary name (".NAME.PID.N.tmp"); nothing for any other name.
std::optional<pid_t> TemporaryFileOwner(std::string_view entry)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (entry.size() < 2 + kSuffix.size() || entry.front() != '.' || !entry.ends_with(kSuffix)) return std::nullopt;
    std::string_view rest = entry.substr(1, entry.size() - 1 - kSuffix.size()); // NAME.PID.N
    // Takes the last dot-separated part off the end of the rest if it consists of digits. Working
    // backwards lets the file name contain dots of its own: "save.dat.4321.2" gives "2", then
    // "4321", and leaves "save.dat".
    auto lastNumber = [&rest]() -> std::optional<std::string_view> {
        const auto dot = rest.rfind('.');
        if (dot == std::string_view::npos) return std::nullopt;
        const std::string_view digits = rest.substr(dot + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        rest = rest.substr(0, dot);
        return digits;
    };
    // The first number taken is the counter, which says nothing about the owner; the second is the
    // process number.
    if (!lastNumber()) return std::nullopt;
    const std::optional<std::string_view> pid = lastNumber();
    if (!pid || rest.empty()) return std::nullopt;
    pid_t value = 0;
    const auto [end, error] = std::from_chars(pid->data(), pid->data() + pid->size(), value);
    // Numbers too large for pid_t are refused, and so is 0, which kill would take as the caller's
    // whole process group rather than one process.
    if (error != std::errc() || end != pid->data() + pid->size() || value <= 0) return std::nullopt;
    return value;
}

} // namespace

void SetFileFaultHook(FileFaultHook hook) { FaultHook() = std::move(hook); }

// A folder that cannot be opened counts as having nothing to remove. An empty name is not taken as
// the current folder here; pass "." for that.
int RemoveStaleTemporaryFiles(const std::string& nativeFolder)
{
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (dir == nullptr) return 0;
    // Names are collected first and removed after the folder is closed, because deleting entries
    // while readdir is running can affect what it still returns.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<pid_t> owner = TemporaryFileOwner(entry->d_name);
        if (!owner) continue;
        // A live process other than this one may be in the middle of its save.
        const bool gone = ::kill(*owner, 0) != 0 && errno == ESRCH;
        // Only ESRCH proves that a process is gone; kill failing with EPERM means that it exists
        // under other rights. This process is alive by that test, so its own number needs the
        // separate comparison.
        if (gone || *owner == ::getpid()) stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = Join(nativeFolder, name);
        struct stat info {};
        // lstat keeps a symbolic link from being followed: the link itself is removed, not its
        // target. Folders that happen to carry such a name are left alone.
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

TFileRead ReadRegularFile(const std::string& nativePath, std::size_t maxBytes)
{
    TFileRead result;
    auto unreadable = [&result](std::string reason) {
        result.status = TReadStatus::Unreadable;
        result.reason = std::move(reason);
        return std::move(result);
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    const int fd = Injected(TFileCall::OpenRead)
                       ? -1
                       : ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // The result starts out as Missing, so a file that is absent, or whose path runs through
        // something that is not a folder, is returned unchanged and without a reason.
        if (errno == ENOENT || errno == ENOTDIR) return result;
        return unreadable(ErrorText());
    }
    // The open descriptor is examined, not the path, so the type and size belong to the file that
    // is read even if the name is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const std::string why = ErrorText();
        ::close(fd);
        return unreadable(why);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return unreadable("not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return unreadable(tooLarge);
    }
    // The size may change under us: read up to one byte past the bound, never more.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        // A read into a full buffer would ask for 0 bytes and return 0, which looks like the end
        // of the file, so the buffer grows first. The spare byte lets an unchanged file finish
        // without growing: 10 bytes go into 11, and the next read returns 0.
        if (done == bytes.size()) {
            // With a bound of 100, a file that keeps growing from 10 bytes gets buffers of 11, 22,
            // 44, 88 and 101 bytes; once the last is full, the loop stops and the size test below
            // refuses the file.
            if (bytes.size() > maxBytes) break;
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
        }
        const ssize_t got = Injected(TFileCall::Read) ? -1 : ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const std::string why = ErrorText();
            ::close(fd);
            return unreadable(why);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (done > maxBytes) return unreadable(tooLarge);
    bytes.resize(done);
    result.status = TReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes, TFileRights rights)
{
    const std::string target = ResolveNativePath(path);
    if (!IsWritableLocation(target)) {
        LogError(kTag, "refused to write outside the program and user folders: " + std::string(path));
        return false;
    }
    const auto slash = target.rfind('/');
    // The temporary file must share the target's folder, because rename cannot move a file across
    // file systems. The separator stays on the folder, so the names join directly, and a bare name
    // gives an empty folder.
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    auto fail = [&](const std::string& what) {
        LogError(kTag, "cannot write " + std::string(path) + ": " + what);
        return false;
    };
    if (name.empty() || name == "." || name == "..") return fail("no file name");

    // A hidden name of our own beside the target; O_EXCL so that no other file is reused.
    static unsigned counter = 0;
    // Owner-only files are created with 0600 from the start, so their content is at no time open
    // to other users.
    const mode_t createMode = rights == TFileRights::OwnerOnly ? 0600 : 0666;
    std::string temp;
    int fd = -1;
    // Another name is tried only when the current one is taken, as by a leftover from an earlier
    // process of the same number; other errors end the loop at once. The counter runs on across
    // calls.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + TemporaryName(name, ++counter);
        fd = Injected(TFileCall::OpenWrite)
                 ? -1
                 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(ErrorText());

    // For failures while the descriptor is still open. The caller's message is built before the
    // call, so closing and unlinking cannot disturb the errno it describes.
    const auto abandon = [&](const std::string& what) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(what);
    };
    if (rights == TFileRights::OwnerOnly) {
        // The umask cannot widen 0600, but a looser old file must not pass its rights on.
        ::fchmod(fd, 0600);
    } else {
        struct stat old {};
        // The old file's permission bits are copied before any content is written; if there is no
        // old file, the mode given at creation stands.
        if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    }
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so each turn continues after those already taken.
    // Empty content skips the loop and still replaces the target with an empty file.
    while (done < bytes.size()) {
        const ssize_t put = Injected(TFileCall::Write) ? -1 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return abandon(ErrorText());
        // Without this, a write that takes nothing and reports no error would repeat for ever.
        if (put == 0) return abandon("nothing written");
        done += static_cast<std::size_t>(put);
    }
    // The content has to reach the disk before the rename; otherwise a crash could leave the
    // target's name on a file whose data was never stored.
    if (Injected(TFileCall::Sync) || ::fsync(fd) != 0) return abandon(ErrorText());
    // close can report a deferred write error (network file systems): the file is then unsure.
    int closeError = Injected(TFileCall::Close) ? errno : 0;
    // The descriptor is closed even when an error is injected, and the first error is the one
    // reported. From here on abandon must not be used, as it would close the same descriptor
    // again.
    if (::close(fd) != 0 && closeError == 0) closeError = errno;
    if (closeError != 0) {
        ::unlink(temp.c_str());
        return fail(std::strerror(closeError));
    }
    // rename swaps the name in one step, so other programs see either the whole old file or the
    // whole new one.
    if (Injected(TFileCall::Rename) || ::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string why = ErrorText();
        ::unlink(temp.c_str());
        return fail(why);
    }
    // Make the rename itself durable; a folder that cannot be synced still holds the file.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so trouble here does not turn the save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace glint
