#include "engine/storage/file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"

namespace glint {

namespace {

constexpr char kTag[] = "storage";

std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty()) return std::string(name);
    std::string out = folder;
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

bool EntryExists(const std::string& nativePath)
{
    struct stat info {};
    return ::lstat(nativePath.c_str(), &info) == 0;
}

// The entry of the folder whose name equals `name` without regard to ASCII case; when several
// do, the least in byte order, so that the choice does not depend on the folder's order.
std::string FindCaseBlind(const std::string& folder, std::string_view name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (SameTextAscii(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    ::closedir(dir);
    return best;
}

std::string ErrorText() { return std::strerror(errno); }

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

std::string ResolveNativePath(std::string_view path)
{
    const std::string native = ToNativePath(path);
    if (native.empty()) return {};
    std::string resolved = native.front() == '/' ? "/" : "";
    bool existing = true;
    std::size_t start = 0;
    while (start <= native.size()) {
        std::size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        const std::string_view component(native.data() + start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        const std::string exact = Join(resolved, component);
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
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
    return ToDataPath(buffer.data());
}

bool CreateFolderChain(std::string_view path)
{
    if (path.empty()) throw TEngineError("CreateFolderChain: empty path");
    const std::string native = ResolveNativePath(path);
    // Each prefix that ends at a separator, then the whole path; existing ones are skipped.
    // The file-system root needs no creating.
    for (std::size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
        const std::string prefix = native.substr(0, end);
        struct stat info {};
        if (!prefix.empty() && ::stat(prefix.c_str(), &info) != 0) {
            if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
                LogError(kTag, "cannot create folder " + prefix + ": " + ErrorText());
                return false;
            }
        }
        if (end == std::string::npos) break;
    }
    struct stat info {};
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
        std::filesystem::path canonical = Canonical(folder);
        if (!canonical.empty()) WritableFolders().push_back(canonical);
    }
}

bool IsWritableLocation(std::string_view path)
{
    if (WritableFolders().empty()) return true;
    const std::filesystem::path target = Canonical(path);
    if (target.empty()) return false;
    for (const std::filesystem::path& folder : WritableFolders()) {
        auto t = target.begin();
        auto f = folder.begin();
        while (f != folder.end() && !f->empty() && t != target.end() && *f == *t) ++f, ++t;
        if (f == folder.end() || f->empty()) return true; // every component of the folder matched
    }
    return false;
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes)
{
    const std::string target = ResolveNativePath(path);
    if (!IsWritableLocation(target)) {
        LogError(kTag, "refused to write outside the program and user folders: " + std::string(path));
        return false;
    }
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    auto fail = [&](const std::string& what) {
        LogError(kTag, "cannot write " + std::string(path) + ": " + what);
        return false;
    };
    if (name.empty() || name == "." || name == "..") return fail("no file name");

    // A hidden name of our own beside the target; O_EXCL so that no other file is reused.
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(ErrorText());

    const auto abandon = [&](const std::string& what) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(what);
    };
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return abandon(ErrorText());
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) return abandon(ErrorText());
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail(ErrorText());
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string why = ErrorText();
        ::unlink(temp.c_str());
        return fail(why);
    }
    // Make the rename itself durable; a folder that cannot be synced still holds the file.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace glint
