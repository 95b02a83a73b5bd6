/*
 * Gives the folder set through SetAppPath, or else the executable's own, which is worked out on
 * first need and then kept.
 */
#include "engine/storage/app_path.h"

#include <climits>
#include <unistd.h>

#include "engine/storage/file_system.h"

namespace glint {

namespace {

std::string& OverridePath()
{
    static std::string path;
    return path;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".\\";
    // readlink writes no terminating NUL, so the length comes from n.
    std::string path(buffer, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    // Keeps the slash: /opt/g/run becomes /opt/g/.
    path.erase(slash == std::string::npos ? 0 : slash + 1);
    return ToDataPath(path);
}

} // namespace

std::string GetAppPath()
{
    // An empty override means none is set.
    if (!OverridePath().empty()) return OverridePath();
    static const std::string executableFolder = ExecutableFolder();
    return executableFolder;
}

void SetAppPath(std::string_view folder)
{
    std::string path = ToDataPath(folder);
    if (!path.empty() && path.back() != '\\') path += '\\';
    OverridePath() = std::move(path);
}

} // namespace glint
