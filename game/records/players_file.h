// The load and save flow that the high scores, the profiles and the level records share over
// the user store: which copy of the file is read, a document that parses but cannot be walked,
// and the save that reports failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace glint {

class IHierStorage;

enum class TFileSource {
    PlayersOnly,              // the player's folder
    PlayersElseProgramFolder, // the program folder's copy while the player's folder has none
    ProgramFolder,            // always the program folder's copy
};

class TPlayersFile {
public:
    using Walk = std::function<void(IHierStorage* element)>;

    // fileName, key (as the user store takes it, "" for plain XML) and rootName must outlive
    // the object (the product's constants). load walks a document's root element, and may
    // raise TEngineError; save fills a new document's root element.
    // NOTE: the walks go through LoadFromStorage, never Load: a player's file is data, and an
    // "_outstorage" in it must not make the next save write wherever the file names.
    TPlayersFile(std::string_view fileName, std::string_view key, std::string_view rootName, Walk load, Walk save)
        : m_fileName(fileName), m_key(key), m_rootName(rootName), m_load(std::move(load)), m_save(std::move(save))
    {
    }

    // A file that does not load leaves everything as it was.
    void Load(TFileSource source);
    // False (said once) when the walk raises TEngineError. A walk that reads every element
    // before it changes anything then leaves its object unchanged.
    [[nodiscard]] bool LoadDocument(IHierStorage* root);
    std::string ToText() const;
    // False (said once) when the file could not be written, or when the player's file could not
    // be read or walked in this run and is kept as it was.
    [[nodiscard]] bool Save();

private:
    std::string_view m_fileName;
    std::string_view m_key;
    std::string_view m_rootName;
    Walk m_load;
    Walk m_save;
    // The player's file parsed but could not be walked: kept, not saved over.
    bool m_keepPlayersFile = false;
};

} // namespace glint
