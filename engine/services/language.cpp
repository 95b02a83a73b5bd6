#include "engine/services/language.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/collection.h"
#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/services/language_file.h"

namespace glint {

namespace {

constexpr char kTag[] = "language";

// NOTE: entries may refer to further entries, also to themselves. Three bounds keep a hostile
// language file from hanging the program: the depth of nested entries, the number of entries
// one translation may expand, and the length it may produce (entries naming two others at each
// level would otherwise cost 2^32 expansions, or gigabytes of text, well inside the depth
// bound). Past any bound a macro gives nothing.
constexpr int kMaxEntryDepth = 32;
constexpr std::size_t kMaxExpansions = 100000;
constexpr std::size_t kMaxTranslatedLength = 1 << 20;

struct TLanguageService {
    std::string id;
    std::string name;
    TStringCollection entries;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string defaultFile = "lang\\default.lng";
};

std::unique_ptr<TLanguageService>& Service()
{
    static std::unique_ptr<TLanguageService> service;
    return service;
}

class TTranslator {
public:
    explicit TTranslator(TLanguageService& service) : m_service(service) {}

    std::string Run(std::string_view text, bool trimEntries, int depth)
    {
        std::string result;
        std::string_view rest = text;
        while (true) {
            const auto open = rest.find('%');
            if (open == std::string_view::npos) break;
            Append(result, rest.substr(0, open));
            rest.remove_prefix(open + 1);
            const auto close = rest.find('%');
            if (close == std::string_view::npos) {
                Append(result, "%"); // a lone "%" stays in the text
                break;
            }
            if (close == 0) { // "%%"
                Append(result, "%");
                rest.remove_prefix(1);
                continue;
            }
            const std::string_view name = rest.substr(0, close);
            rest.remove_prefix(close + 1);
            Append(result, MacroValue(name, trimEntries, depth));
        }
        Append(result, rest);
        return result;
    }

private:
    std::string MacroValue(std::string_view name, bool trimEntries, int depth)
    {
        for (const auto& [variable, value] : m_service.variables)
            if (variable == name) return value;
        const std::string* entry = m_service.entries.GetItemByKey(name);
        if (!entry || depth >= kMaxEntryDepth || m_produced >= kMaxTranslatedLength) return {};
        if (++m_expansions > kMaxExpansions) return {};
        std::string translated = Run(*entry, false, depth + 1);
        return trimEntries ? std::string(TrimBlanks(translated)) : translated;
    }

    void Append(std::string& out, std::string_view piece)
    {
        if (m_produced >= kMaxTranslatedLength) return;
        const std::size_t room = kMaxTranslatedLength - m_produced;
        if (piece.size() > room) piece = piece.substr(0, room);
        out += piece;
        m_produced += piece.size();
    }

    TLanguageService& m_service;
    // Counted over every level, so the bounds hold for the whole translation.
    std::size_t m_produced = 0;
    std::size_t m_expansions = 0;
};

} // namespace

std::string Translate(std::string_view text, bool trimEntries)
{
    if (!Service()) return std::string(text);
    return TTranslator(*Service()).Run(text, trimEntries, 0);
}

void SetVariable(std::string_view name, std::string_view value)
{
    if (!Service()) return;
    auto& variables = Service()->variables;
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        if (SameTextAscii(it->first, name)) {
            variables.erase(it);
            break;
        }
    }
    variables.emplace_back(std::string(name), std::string(value));
}

bool LoadLanguage(std::string_view languageName)
{
    if (!Service()) return false;
    TLanguageService& service = *Service();
    service.entries.Clear();
    // Applies one file: its id and name once it opened, its entries once it held "strings".
    auto apply = [&service](const TLanguageFileContent& file) {
        if (!file.opened) return false;
        service.id = file.id;
        service.name = file.name;
        for (const auto& [name, text] : file.entries) {
            const int at = service.entries.IndexOf(name);
            if (at >= 0) *service.entries.GetItemAt(at) = text;
            else service.entries.Add(text, false, name);
        }
        return file.hasStrings;
    };
    // A default file that does not parse raises: at start-up that ends the program.
    const TLanguageFileContent defaults = ReadLanguageFile(service.defaultFile);
    if (!defaults.opened) LogError(kTag, "the language file " + service.defaultFile + " is missing or cannot be opened");
    bool loaded = apply(defaults);
    try {
        // Missing as a rule (the start-up asks for the language ""): only a broken one is told.
        const std::string own = "%apppath%Languages\\" + std::string(languageName) + ".lng";
        loaded = apply(ReadLanguageFile(own)) || loaded;
    } catch (const TEngineError& error) {
        // The language-specific file's errors leave the default texts in place.
        LogError(kTag, error.what());
    }
    return loaded;
}

std::string GetLanguageId() { return Service() ? Service()->id : std::string(); }
std::string GetLanguageName() { return Service() ? Service()->name : std::string(); }

void SetDefaultLanguageFile(std::string_view path)
{
    if (Service()) Service()->defaultFile = std::string(path);
}

void StartLanguageService() { Service() = std::make_unique<TLanguageService>(); }
void EndLanguageService() { Service().reset(); }

} // namespace glint
