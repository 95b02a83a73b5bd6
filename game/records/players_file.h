// The load and save flow that the high scores, the profiles and the level records share over
// the user store: which copy of the file is read, a document that parses but cannot be walked,
// and the save that reports failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace glint {

class IHierStorage;

enum class FileSource {
    PlayersOnly,              // the player's folder
    PlayersElseProgramFolder, // the program folder's copy while the player's folder has none
    ProgramFolder,            // always the program folder's copy
};

class TPlayersFile {
public:
    using Walk = std::function<void(IHierStorage* root)>;

    // fileName and key: as the user store takes them ("" for plain XML); both must outlive
    // the object (the product's constants).
    TPlayersFile(std::string_view fileName, std::string_view key) : m_fileName(fileName), m_key(key) {}

    // load walks the document's root; a file that does not load leaves everything as it was.
    void Load(FileSource source, const Walk& load);
    // load(root), false (said once) when it raises EngineError. A walk that reads every element
    // before it changes anything then leaves the object unchanged.
    [[nodiscard]] bool LoadDocument(IHierStorage* root, const Walk& load);
    // A new document with the root element, filled by save.
    static std::string ToText(std::string_view rootName, const Walk& save);
    // False (said once) when the file could not be written, or when the player's file could not
    // be read or walked in this run and is kept as it was.
    [[nodiscard]] bool Save(std::string_view rootName, const Walk& save);

private:
    std::string_view m_fileName;
    std::string_view m_key;
    // The player's file parsed but could not be walked: kept, not saved over.
    bool m_keepPlayersFile = false;
};

} // namespace glint
