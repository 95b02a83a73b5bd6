/*
 * Decides whether a web address or a document file may be opened, and logs the reason for each
 * refusal. Addresses are checked as text alone. Files are first resolved to a canonical path, and
 * the later tests for place, type, permissions and extension all look at that path, which is also
 * what the caller receives.
 */
#include "game/controls/shell_targets.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/storage/app_path.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"

namespace glint {

namespace {

constexpr std::string_view kTag = "controls";
constexpr std::array<std::string_view, 7> kDocumentExtensions = {".txt", ".htm", ".html", ".pdf",
                                                                  ".png", ".jpg", ".jpeg"};

void LogRefusal(std::string_view what, std::string_view target, std::string_view why)
{
    LogError(kTag, std::string(what) + " \"" + std::string(target) + "\" refused: " + std::string(why));
}

bool Refuse(std::string_view what, std::string_view target, std::string_view why)
{
    LogRefusal(what, target, why);
    return false;
}

std::optional<std::string> RefuseFile(std::string_view path, std::string_view why)
{
    LogRefusal("file", path, why);
    return std::nullopt;
}

bool StartsWithScheme(std::string_view address, std::string_view scheme)
{
    return address.size() > scheme.size() && StartsWithText(address, scheme);
}

// Inside the folder or the folder itself; both already canonical.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compares whole path components, not characters: /opt/game2/a.txt is not inside /opt/game,
    // because "game2" differs from "game".
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue; // the trailing separator of a folder path
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

} // namespace

bool IsOpenableAddress(std::string_view address)
{
    if (!StartsWithScheme(address, "http://") && !StartsWithScheme(address, "https://"))
        return Refuse("address", address, "only http and https addresses are opened");
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return Refuse("address", address, "it holds a blank or a control character");
    return true;
}

std::optional<std::string> OpenableDocument(std::string_view path)
{
    if (path.empty()) return RefuseFile(path, "no file named");
    namespace fs = std::filesystem;
    std::error_code error;
    // The same native path the engine's opener resolves (the current folder is the program
    // folder), then every link and ".." taken out of it.
    const fs::path native = fs::absolute(ResolveNativePath(NormalizeDataPath(path)), error);
    if (error) return RefuseFile(path, "the path does not resolve");
    // canonical fails for a path that does not exist, so a missing file is refused here.
    const fs::path real = fs::canonical(native, error);
    if (error) return RefuseFile(path, "no such file");
    const fs::path folder = fs::canonical(ToNativePath(GetAppPath()), error);
    if (error) return RefuseFile(path, "the program folder does not resolve");
    // IsInside accepts the folder itself, hence the second test.
    if (!IsInside(real, folder) || real == folder) return RefuseFile(path, "it lies outside the program folder");
    struct stat info {};
    // Directories, devices and pipes stop here.
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return RefuseFile(path, "not a regular file");
    // One execute bit is enough to refuse, whether for owner, group or others.
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return RefuseFile(path, "it is executable");
    // The extension comes from the resolved file, so the name of a link pointing to it does not
    // count. Both sides are put in upper case, so "Manual.PDF" matches ".pdf".
    const std::string extension = UpperAscii(real.extension().string());
    for (const std::string_view allowed : kDocumentExtensions)
        if (extension == UpperAscii(allowed)) return real.string();
    return RefuseFile(path, "not a document (.txt, .htm, .html, .pdf, .png, .jpg)");
}

} // namespace glint
