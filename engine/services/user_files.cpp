#include "engine/services/user_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/services/product.h"
#include "engine/storage/app_path.h"
#include "engine/storage/file_system.h"

namespace glint {

namespace {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (HOME from the password
// database when unset); "" when there is neither.
std::string PerUserDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.local/share";
}

// Creates a folder readable and writable by its owner only; true when it exists as a folder.
bool MakePrivateFolder(const std::string& nativePath)
{
    std::error_code error;
    if (std::filesystem::is_directory(nativePath, error)) return true;
    if (mkdir(nativePath.c_str(), 0700) == 0) return true;
    return std::filesystem::is_directory(nativePath, error);
}

// A file name that stays inside its folder: relative, no "..". "/" and "\" both separate.
bool StaysInFolder(std::string_view fileName)
{
    if (fileName.empty() || fileName.front() == '/' || fileName.front() == '\\') return false;
    for (const std::string& part : SplitParams(ToDataPath(fileName), '\\'))
        if (part == "..") return false;
    return true;
}

bool WriteLinesInto(const std::string& folder, std::string_view text, std::string_view fileName)
{
    if (!StaysInFolder(fileName)) {
        LogError("files", "refused to write outside the user folder: " + std::string(fileName));
        return false;
    }
    const std::string path = folder + ToDataPath(fileName);
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash > 0 && !CreateFolderChain(path.substr(0, slash))) return false;
    if (!WriteFileAtomically(path, ToCrLfLines(text))) return false;
    GrantAccess(path);
    return true;
}

} // namespace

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
        i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

std::string GetUserDataPath()
{
    const std::string base = PerUserDataFolder();
    if (base.empty() || !MakePrivateFolder(base)) return GetAppPath();
    const std::string maker = base + "/" + kMakerFolderName;
    if (!MakePrivateFolder(maker)) return ToDataPath(base) + "\\";
    const std::string own = maker + "/" + kProductFolderName;
    if (!MakePrivateFolder(own)) return ToDataPath(base) + "\\";
    return ToDataPath(own) + "\\";
}

std::string ReadUserFile(std::string_view fileName)
{
    if (!StaysInFolder(fileName)) return {};
    // Read directly, not through the data paths: user files are no data, and the cached data
    // reader should stay on the data folders.
    std::ifstream in(ResolveNativePath(GetUserDataPath() + ToDataPath(fileName)), std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in.bad() ? std::string() : ToCrLfLines(bytes.str());
}

bool WriteUserFile(std::string_view text, std::string_view fileName)
{
    return WriteLinesInto(GetUserDataPath(), text, fileName);
}

bool WriteAppFile(std::string_view text, std::string_view fileName)
{
    return WriteLinesInto(GetAppPath(), text, fileName);
}

void SetAsideUserFile(std::string_view fileName)
{
    if (!StaysInFolder(fileName)) return;
    const std::string path = ResolveNativePath(GetUserDataPath() + ToDataPath(fileName));
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    std::filesystem::rename(path, path + ".bad", error);
    if (error) LogError("files", "could not keep " + path + " aside: " + error.message());
    else LogError("files", "unreadable " + path + " kept as " + path + ".bad");
}

void GrantAccess(std::string_view) {}

} // namespace glint
