#include "engine/services/services_module.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "engine/services/language.h"
#include "engine/services/options.h"
#include "engine/services/product.h"
#include "engine/services/stat_log.h"
#include "engine/services/user_files.h"
#include "engine/services/user_store.h"
#include "engine/storage/app_path.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"

namespace glint {

void StartServices()
{
    StartUserStore();
    StartOptionsStore();
    StartLanguageService();
    StartStatisticsLog();
}

void EndServices()
{
    EndStatisticsLog();
    EndLanguageService();
    EndOptionsStore();
    EndUserStore();
    FreeCachedReader();
    SetWritableFolders({});
}

void StartEngineRoutines()
{
    SetDataArchiveExtension(kDataArchiveExtension);
    SetDefaultLanguageFile(kDefaultLanguageFile);
    // The program's data is found relative to its own folder, wherever it was started from.
    std::error_code error;
    std::filesystem::current_path(ToNativePath(GetAppPath()), error);
    if (error) LogError("startup", "cannot enter the program folder: " + error.message());
    // The program writes only into its own folder and the player's (when there is one).
    std::vector<std::string> writable{GetAppPath()};
    if (std::string user = GetUserDataPath(); !user.empty()) writable.push_back(std::move(user));
    SetWritableFolders(std::move(writable));
    (void)LoadLanguage(""); // a language that cannot be read is said where it is found
}

} // namespace glint
