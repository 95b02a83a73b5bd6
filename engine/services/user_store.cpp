/*
 * Moves files between disk and callers: a name becomes a native path, the file is read whole, its
 * line ends are made uniform, and the text is deciphered and parsed; saving goes the other way.
 * Loads and saves of the player's files share one set of refused paths. A failed read adds the
 * path, and WriteUserFile looks there before it replaces anything, so the load has to come before
 * the save it is meant to hold back. StartUserStore empties the set.
 */
#include "engine/services/user_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/user_files.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"

namespace glint {

namespace {

constexpr char kTag[] = "files";
// Far more copies than a player could make by accident; past them the file is left alone.
constexpr int kMaxSetAsideCopies = 1000;

// The player's files (native paths) that could not be read in this run.
std::set<std::string, std::less<>>& Refused()
{
    // Holds the paths UserFilePath returns, not the names callers pass, so spellings that resolve
    // to one file share one refusal.
    static std::set<std::string, std::less<>> refused;
    return refused;
}

void Refuse(const std::string& path, const std::string& why)
{
    Refused().insert(path);
    LogErrorOnce(kTag, path + " " + why + ": left as it is, and not saved over in this run");
}

std::string ErrorText() { return std::strerror(errno); }

// The document's root element; nothing (why set) when the text does not decipher or parse.
Ref<IHierStorage> ParseStoreText(std::string_view bytes, std::string_view key, std::string& why)
{
    // Adding line ends does not disturb the hexadecimal form: its decoder skips CR and LF.
    const std::string text = ToCrLfLines(bytes);
    const std::string xml =
        key.empty() ? text : TCipher_Xtea(key).Code(text, TCipher::kDecipher, TCipher::kHexFormat);
    // A parser that throws and one that gives no root or a nameless one end alike: why is set and
    // the result is null, so callers test only the pointer.
    try {
        Ref<IHierStorage> root = ParseStorage(xml);
        if (root && !root->GetName().empty()) return root;
        why = "it holds no element";
    } catch (const std::exception& error) {
        why = error.what();
    }
    return nullptr;
}

// Renames the file to the first free NAME.bad, NAME.bad.1, ...; never over an earlier copy.
// The new name, or "" (why set).
std::string SetAside(const std::string& path, std::string& why)
{
    for (int copy = 0; copy < kMaxSetAsideCopies; ++copy) {
        const std::string aside = path + ".bad" + (copy == 0 ? "" : "." + std::to_string(copy));
        // RENAME_NOREPLACE makes the test for a free name and the rename one step, so a copy that
        // appears in between is not overwritten. With NAME.bad and NAME.bad.1 present, copies 0
        // and 1 give EEXIST and copy 2 becomes NAME.bad.2.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL) break;
        // A file system without the no-replace rename: a hard link cannot replace either.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            // The link gave the file a second name, and removing the first completes the move. If
            // that fails, the second name is withdrawn; the error text is taken first because that
            // unlink may change errno.
            if (::unlink(path.c_str()) == 0) return aside;
            why = ErrorText();
            ::unlink(aside.c_str());
            return {};
        }
        if (errno != EEXIST) break;
    }
    why = errno == EEXIST ? "every name for a copy is taken" : ErrorText();
    return {};
}

TStoreLoad LoadPlayersFile(const std::string& path, std::string_view key)
{
    // Asked before reading, so a refused file stays Unreadable for the run even if it has become
    // readable since; loads and saves then agree about it.
    if (Refused().contains(path)) return {TStoreStatus::Unreadable, nullptr};
    TFileRead read = ReadRegularFile(path, kMaxUserFileBytes);
    if (read.status == TReadStatus::Missing) return {};
    if (read.status == TReadStatus::Unreadable) {
        Refuse(path, "cannot be read (" + read.reason + ")");
        return {TStoreStatus::Unreadable, nullptr};
    }
    // An empty file counts as Missing, not Broken: it has no content to keep, so it is not set
    // aside.
    if (read.bytes.empty()) return {};
    std::string why;
    if (Ref<IHierStorage> root = ParseStoreText(read.bytes, key, why)) return {TStoreStatus::Loaded, root};
    std::string failure;
    const std::string aside = SetAside(path, failure);
    // Left under its own name, the file would be replaced by the next save, so a failed move turns
    // Broken into a refusal.
    if (aside.empty()) {
        Refuse(path, "does not decipher or parse (" + why + ") and cannot be set aside (" + failure + ")");
        return {TStoreStatus::Unreadable, nullptr};
    }
    LogError(kTag, path + " does not decipher or parse (" + why + "): kept as " + aside);
    return {TStoreStatus::Broken, nullptr};
}

// Makes the folders between the user folder and the file, owner-only like the folder.
void MakePrivateParents(const std::string& path)
{
    const std::string folder = ToNativePath(GetUserDataPath());
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return;
    // The folder ends with a separator and the search starts past it, so only sub-folders are met.
    // For folder /d/g/ and path /d/g/preview/a.dat, the one slash found is after preview, and
    // /d/g/preview is made.
    for (std::size_t slash = path.find('/', folder.size()); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700); // one that exists or fails shows in the write
}

} // namespace

TStoreLoad LoadUserStore(std::string_view fileName, std::string_view key)
{
    const std::optional<std::string> path = UserFilePath(fileName);
    if (!path) return {TStoreStatus::Unreadable, nullptr};
    return LoadPlayersFile(*path, key);
}

TStoreLoad LoadProgramStore(std::string_view fileName, std::string_view key)
{
    if (!StaysInFolder(fileName)) {
        LogError(kTag, "refused a program file name that leaves the program folder: " + std::string(fileName));
        return {TStoreStatus::Unreadable, nullptr};
    }
    const std::string path = ResolveNativePath(GetAppPath() + ToDataPath(fileName));
    TFileRead read = ReadRegularFile(path, kMaxUserFileBytes);
    if (read.status == TReadStatus::Missing) return {};
    if (read.status == TReadStatus::Unreadable) {
        LogErrorOnce(kTag, path + " cannot be read (" + read.reason + ")");
        return {TStoreStatus::Unreadable, nullptr};
    }
    if (read.bytes.empty()) return {};
    std::string why;
    if (Ref<IHierStorage> root = ParseStoreText(read.bytes, key, why)) return {TStoreStatus::Loaded, root};
    LogErrorOnce(kTag, path + " does not decipher or parse (" + why + "): ignored");
    return {TStoreStatus::Broken, nullptr};
}

bool SaveUserStore(std::string_view fileName, std::string_view key, std::string_view xml)
{
    if (key.empty()) return WriteUserFile(xml, fileName);
    // The digits hold no line break, so WriteUserFile adds a single CR LF: 10 bytes of XML become
    // 20 digits and a file of 22 bytes.
    return WriteUserFile(TCipher_Xtea(key).Code(xml, TCipher::kEncipher, TCipher::kHexFormat), fileName);
}

std::string ReadUserFile(std::string_view fileName)
{
    const std::optional<std::string> path = UserFilePath(fileName);
    if (!path || Refused().contains(*path)) return {};
    TFileRead read = ReadRegularFile(*path, kMaxUserFileBytes);
    // The caller gets the same empty text for a missing and an unreadable file; the refusal
    // recorded here keeps it from saving over the unreadable one.
    if (read.status == TReadStatus::Unreadable) Refuse(*path, "cannot be read (" + read.reason + ")");
    return read.status == TReadStatus::Ok ? ToCrLfLines(read.bytes) : std::string();
}

bool WriteUserFile(std::string_view text, std::string_view fileName)
{
    const std::optional<std::string> path = UserFilePath(fileName);
    if (!path) return false;
    if (Refused().contains(*path)) {
        LogErrorOnce(kTag, "not saving " + *path + ": it could not be read in this run and is kept as it was");
        return false;
    }
    MakePrivateParents(*path);
    if (!WriteFileAtomically(*path, ToCrLfLines(text), TFileRights::OwnerOnly)) return false;
    GrantAccess(*path);
    return true;
}

bool WriteAppFile(std::string_view text, std::string_view fileName)
{
    if (!StaysInFolder(fileName)) {
        LogError(kTag, "refused to write outside the program folder: " + std::string(fileName));
        return false;
    }
    const std::string path = GetAppPath() + ToDataPath(fileName);
    // The path is still in data form here, so "\" is the separator to look for.
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash > 0 && !CreateFolderChain(path.substr(0, slash))) return false;
    return WriteFileAtomically(path, ToCrLfLines(text));
}

bool AppendUserLine(std::string_view fileName, std::string_view line)
{
    const std::optional<std::string> path = UserFilePath(fileName);
    if (!path) return false;
    auto lost = [&path](const std::string& why) {
        LogErrorOnce(kTag, *path + " " + why + ": its lines are lost");
        return false;
    };
    if (!IsWritableLocation(*path)) return lost("lies outside the program and user folders");
    // O_NOFOLLOW: a link planted in the player's folder must not make the game append to
    // whatever it points at. O_NONBLOCK: a FIFO must not hold the game.
    const int fd = ::open(path->c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0600);
    if (fd < 0) return lost(errno == ELOOP ? "is a symbolic link" : "cannot be opened (" + ErrorText() + ")");
    struct stat info {};
    // Checked on the open descriptor, not the path, so the answer is about the very file that is
    // written.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return lost("is not a regular file");
    }
    std::string bytes;
    if (info.st_size > 0) {
        char last = '\n';
        // A failed pread leaves last as a line feed and adds no break. A file ending in "abc" gets
        // CR LF first; one ending in CR gets only LF, which completes the pair instead of making
        // an empty line.
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') bytes = last == '\r' ? "\n" : "\r\n";
    }
    bytes.append(line);
    bytes += "\r\n";
    ssize_t put = -1;
    // Only an interrupted call is repeated, as it has written nothing. A short write is not
    // continued, since the rest could land after another instance's line.
    do {
        put = ::write(fd, bytes.data(), bytes.size());
    } while (put < 0 && errno == EINTR);
    const std::string why = put < 0 ? ErrorText() : "a short write";
    ::close(fd);
    if (put != static_cast<ssize_t>(bytes.size())) return lost("is not fully written (" + why + ")");
    return true;
}

TUserFileLock::TUserFileLock(std::string_view lockFileName)
{
    const std::optional<std::string> path = UserFilePath(lockFileName);
    if (!path) return;
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogErrorOnce(kTag, "cannot open the lock file " + *path + ": " + ErrorText());
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        LogErrorOnce(kTag, "the lock file " + *path + " is not a regular file");
        return;
    }
    constexpr auto kStep = std::chrono::milliseconds(10);
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Polls, because a plain LOCK_EX could block without limit: 200 tries 10 ms apart make the
        // two seconds. The lock belongs to the open file, so a second lock object on the same name
        // in this process also waits, then goes on without it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Set only once the lock is held, so the destructor has nothing to release after a
            // failure.
            m_fd = fd;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;
        std::this_thread::sleep_for(kStep);
    }
    const std::string why = errno == EWOULDBLOCK ? "another instance holds it too long" : ErrorText();
    ::close(fd);
    LogErrorOnce(kTag, "going on without the lock " + *path + ": " + why);
}

TUserFileLock::~TUserFileLock()
{
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

void StartUserStore()
{
    // Cleared together with the folder state, so a file that fails again in the new run is both
    // refused and reported again.
    Refused().clear();
    ResetUserFolderState();
}

void EndUserStore() { StartUserStore(); }

} // namespace glint
