// The product's file names, folder names, keys and shared texts, in one place, plus the small
// conversion routines that read data texts as numbers and format numbers for the player.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/product_keys.h"

namespace glint {

inline constexpr char kGameDescriptionFile[] = "data\\ini\\glintmarsh.ini";
// Also the default window caption.
inline constexpr char kProductFolderName[] = "glintmarsh";
inline constexpr char kMakerFolderName[] = "TolvaGames";
inline constexpr char kPersistentGameParams[] =
    ";FullScreenMode;MusicVolume;SoundVolume;show_intro;show_how_to_play;ShowHints;";
inline constexpr char kOptionsFile[] = "options.dat";
inline constexpr char kHighScoreFile[] = "highscores.dat";
inline constexpr char kHighScoreTables[] =
    "\\record_table={name=kingdom\\max_records=10\\record_structure={param=Score\\param=Player\\param=Level}}";
inline constexpr char kProfileFile[] = "users.dat";
inline constexpr char kLevelRecordFile[] = "records.dat";
inline constexpr char kCaptionVariableName[] = "pattern";
inline constexpr char kDataArchiveExtension[] = ".kdt";
inline constexpr char kDefaultLanguageFile[] = "lang\\default.lng";

// The keys are build settings (see cmake/GlintProduct.cmake): obfuscation, not secrecy.
inline constexpr std::string_view kOptionsKey = product_keys::kOptions;
inline constexpr std::string_view kHighScoreKey = product_keys::kHighScore;
inline constexpr std::string_view kProfileKey = product_keys::kProfile;
inline constexpr std::string_view kEngineDataKey = product_keys::kEngineData;

// Translated once by the product start-up step, after the default language has loaded, and
// not again when the language changes.
const std::string& NewProfileCaption(); // "%CreateNewUser%", initially "Create new user"
const std::u16string& WelcomeText();    // "%Welcome%"
void TranslateProductTexts();

// The integer reading of data texts (decimal, or hexadecimal after "$", "x" or "0x"), as
// 32-bit 0xAARRGGBB bits; the default when the text is not a number.
int32_t TextToColor(std::string_view text, int32_t defaultValue);
// "." as the point whatever the locale; the default for an empty text or a non-number.
double TextToFloat(std::string_view text, double defaultValue);
// Decimal digits grouped by three with the translation of "%thousand_separator%" between.
std::string FormatThousands(int32_t n);

} // namespace glint
