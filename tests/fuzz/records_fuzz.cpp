// The player's record files come from disk: any deciphered XML text of "highscores.dat",
// "users.dat" or "records.dat" must load through their loaders without fault, and what the game
// then saves must load back to the same file (a file the game writes but cannot read back loses
// the player's data at the next save).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/language.h"
#include "engine/storage/hier_storage.h"
#include "game/records/high_scores.h"
#include "game/records/level_records.h"
#include "game/records/user_profiles.h"

namespace {

using namespace glint;

constexpr char kTablesOfScores[] = "\\record_table={name=kingdom\\max_records=10\\record_structure="
                                    "{param=Score\\param=Player\\param=Level\\param=Const}}"
                                    "\\record_table={name=daily\\max_records=3\\record_structure={param=Score}}";
constexpr char kTablesOfLevels[] = "\\level_record_table={name=best}\\level_record_table={name=fast}";

Ref<IHierStorage> Parse(std::string_view text)
{
    try {
        return ParseStorage(text);
    } catch (const TEngineError&) {
        return nullptr;
    }
}

// Loads the text into a fresh object and gives what it saves; nothing when the text does not
// parse or cannot be walked.
template <class T>
bool Reload(const char* definition, std::string_view text, std::string& saved)
{
    Ref<IHierStorage> root = Parse(text);
    if (!root) return false;
    ResetRecordNumbers();
    Ref<T> object = Create<T>(definition);
    if (!object->LoadFromDocument(root.Get())) return false;
    saved = object->SaveToText();
    return true;
}

// What a save must give again after a load. NOTE: the XML storage reads a CR in element text
// as LF (the parser's line-end rule), so line ends are compared as LF. The high scores name
// their records afresh on every load (and the names are ignored when loading), so those names
// are left out.
std::string Comparable(std::string_view saved)
{
    std::string out;
    out.reserve(saved.size());
    constexpr std::string_view kRecordName = "<record name=\"Record";
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == '\r') {
            out += '\n';
            if (i + 1 < saved.size() && saved[i + 1] == '\n') ++i;
        } else if (saved.substr(i).starts_with(kRecordName)) {
            out += "<record";
            i = saved.find('"', i + kRecordName.size()); // the closing quote
            if (i == std::string_view::npos) break;
        } else {
            out += saved[i];
        }
    }
    return out;
}

// A file the game saved loads back to what it saved.
template <class T>
void CheckRoundTrip(const char* definition, std::string_view text)
{
    std::string first;
    if (!Reload<T>(definition, text, first)) return;
    std::string second;
    if (!Reload<T>(definition, first, second) || Comparable(first) != Comparable(second)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    glint::SetDebugSink([](std::string_view) {});
    // Record texts are translated on loading; variables make that step reachable.
    glint::StartLanguageService();
    glint::SetVariable("level1", "Marsh %level1%");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip<THighScores>(kTablesOfScores, text);
    CheckRoundTrip<TUserProfileCollection>("", text);
    CheckRoundTrip<TLevelRecords>(kTablesOfLevels, text);
    return 0;
}
