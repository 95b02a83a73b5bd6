/*
 * Finds, creates and checks the folder for the player's files and builds paths inside it.
 * GetUserDataPath opens the folder afresh on each call, while the shared state remembers whether
 * leftovers were cleared and which errors were already logged. UserFilePath checks a name first
 * and then joins it to that folder. SetUserDataFolder swaps the folder and resets the state, so
 * clearing and messages start over.
 */
#include "engine/services/user_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/foundation/log.h"
#include "engine/services/product.h"
#include "engine/storage/file_system.h"

namespace glint {

namespace {

constexpr char kTag[] = "files";

struct TFolderState {
    bool opened = false;
    std::set<std::string, std::less<>> said;
};

// SetUserDataFolder's folder; "" for the per-user one.
std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

TFolderState& State()
{
    static TFolderState state;
    return state;
}

struct TFolder {
    std::string path;  // native, no trailing "/"
    std::string error; // why there is none
};

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (HOME from the password
// database when unset); "" when there is neither.
std::string PerUserDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An absolute value wins outright, and HOME is then not looked at.
    if (xdg && xdg[0] == '/') return xdg;
    // A relative value is invalid by the XDG rules and is ignored, not taken from the current folder.
    if (xdg && xdg[0] != '\0') LogErrorOnce(kTag, std::string("XDG_DATA_HOME is not an absolute path, so it is ignored: ") + xdg);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.local/share";
}

std::string Reason(const std::string& path, const char* what) { return path + ": " + what; }

// Makes the folder owner-only when it is missing; "" when it then stands as a folder (info
// filled), else why not.
std::string MakeFolder(const std::string& path, struct stat& info)
{
    if (::stat(path.c_str(), &info) != 0) {
        // Only a missing folder is worth creating; other errors, such as denied access, are
        // reported as they are.
        if (errno != ENOENT) return Reason(path, std::strerror(errno));
        // Another process may create the folder between the two calls, so EEXIST is no failure.
        // The second stat fills info for the callers and shows whether the path really is a
        // folder.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Reason(path, std::strerror(errno));
        if (::stat(path.c_str(), &info) != 0) return Reason(path, std::strerror(errno));
    }
    return S_ISDIR(info.st_mode) ? std::string() : Reason(path, "not a folder");
}

// Makes each missing folder of the absolute path, as a fresh account lacks ~/.local/share.
std::string MakeFolderChain(const std::string& path)
{
    // The search starts at 1 to pass over the leading slash. For "/a/b" the first round makes
    // "/a"; the next finds no slash, so substr takes the whole path, "/a/b", and the loop ends.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        struct stat info {};
        if (std::string why = MakeFolder(path.substr(0, end), info); !why.empty()) return why;
        if (end == std::string::npos) return {};
    }
}

// The game's own folder is only taken when it is the player's, and tightened when looser.
std::string MakeOwnFolder(const std::string& path)
{
    struct stat info {};
    if (std::string why = MakeFolder(path, info); !why.empty()) return why;
    if (info.st_uid != ::geteuid()) return Reason(path, "belongs to another user");
    // The mask picks the group and other bits: 0755 & 077 is 055, so the mode is tightened to
    // 0700, while 0700 gives 0 and is left alone.
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return Reason(path, "cannot be made private");
    return {};
}

TFolder OpenUserFolder()
{
    if (const std::string& own = FolderOverride(); !own.empty()) {
        if (own.front() != '/') return {{}, own + ": not an absolute path"};
        // For "/a/b" the parent "/a" is made as needed and only "/a/b" must belong to the player.
        // For "/b" the slash is at 0 and the parent is the root, so there is nothing to make.
        const std::size_t parent = own.find_last_of('/');
        if (parent > 0)
            if (std::string why = MakeFolderChain(own.substr(0, parent)); !why.empty()) return {{}, why};
        if (std::string why = MakeOwnFolder(own); !why.empty()) return {{}, why};
        return {own, {}};
    }
    const std::string base = PerUserDataFolder();
    if (base.empty()) return {{}, "there is no home folder"};
    if (std::string why = MakeFolderChain(base); !why.empty()) return {{}, why};
    const std::string maker = base + "/" + kMakerFolderName;
    if (std::string why = MakeOwnFolder(maker); !why.empty()) return {{}, why};
    const std::string own = maker + "/" + kProductFolderName;
    if (std::string why = MakeOwnFolder(own); !why.empty()) return {{}, why};
    return {own, {}};
}

// Temporary files of saves that were cut short, in the folder and its sub-folders (previews);
// the old file beside each is whole.
void RemoveStaleSaves(const std::string& folder)
{
    RemoveStaleTemporaryFiles(folder);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    // The sub-folders are gathered first and cleaned after the listing is closed. Only one level
    // is visited.
    std::vector<std::string> subFolders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link to a folder is not followed.
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) subFolders.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& sub : subFolders) RemoveStaleTemporaryFiles(sub);
}

} // namespace

// Judges the text of the name alone and splits at both kinds of slash. Only a whole part equal to
// ".." is refused: "a..b" passes, "a/../b" does not.
bool StaysInFolder(std::string_view fileName)
{
    if (fileName.empty() || fileName.front() == '/' || fileName.front() == '\\') return false;
    // A C path call would stop at a zero byte and so open another name than the one checked here.
    if (fileName.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= fileName.size()) {
        const std::size_t end = std::min(fileName.find_first_of("/\\", start), fileName.size());
        if (fileName.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

void LogErrorOnce(std::string_view tag, std::string_view message)
{
    // The line break keeps tag and message apart, so "ab" with "c" and "a" with "bc" give
    // different keys.
    std::string key = std::string(tag) + '\n' + std::string(message);
    if (!State().said.insert(std::move(key)).second) return;
    LogError(tag, message);
}

void ResetUserFolderState() { State() = TFolderState(); }

void SetUserDataFolder(std::string_view folder)
{
    // Trailing slashes go, as OpenUserFolder takes the text before the last slash as the parent:
    // "/a/b/" becomes "/a/b", while "/" alone stays.
    std::string own(folder);
    while (own.size() > 1 && own.back() == '/') own.pop_back();
    FolderOverride() = std::move(own);
    ResetUserFolderState();
}

std::string ToCrLfLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            out.append(text.substr(i));
            out += "\r\n";
            break;
        }
        out.append(text.substr(i, end - i));
        out += "\r\n";
        // A CR LF pair counts as one line end, a lone CR or LF also as one. So "a\r\nb" becomes
        // "a\r\nb\r\n", and a text that already ends in a line break gets no extra line.
        i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

std::string GetUserDataPath()
{
    const TFolder folder = OpenUserFolder();
    if (folder.path.empty()) {
        LogErrorOnce(kTag, "no user data folder (" + folder.error + "): the player's files are neither read nor written");
        return {};
    }
    TFolderState& state = State();
    // Leftovers are cleared at the first successful opening only, until the state is reset.
    if (!state.opened) {
        state.opened = true;
        RemoveStaleSaves(folder.path);
    }
    // The closing backslash lets UserFilePath append a file name directly.
    return ToDataPath(folder.path) + "\\";
}

std::optional<std::string> UserFilePath(std::string_view fileName)
{
    if (!StaysInFolder(fileName)) {
        LogError(kTag, "refused a user file name that leaves the user folder: " + std::string(fileName));
        return std::nullopt;
    }
    const std::string folder = GetUserDataPath();
    if (folder.empty()) return std::nullopt;
    return ResolveNativePath(folder + ToDataPath(fileName));
}

void GrantAccess(std::string_view) {}

} // namespace glint
