#include "game/records/players_file.h"

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/user_files.h"
#include "engine/services/user_store.h"
#include "engine/storage/hier_storage.h"

namespace glint {

namespace {

constexpr char kTag[] = "records";

} // namespace

void TPlayersFile::Load(FileSource source, const Walk& load)
{
    StoreLoad store;
    bool playersFile = false;
    if (source != FileSource::ProgramFolder) {
        store = LoadUserStore(m_fileName, m_key);
        playersFile = store.status != StoreStatus::Missing || source == FileSource::PlayersOnly;
    }
    if (!playersFile) store = LoadProgramStore(m_fileName, m_key);
    if (store.status != StoreStatus::Loaded) return;
    if (!LoadDocument(store.root.Get(), load) && playersFile) m_keepPlayersFile = true;
}

bool TPlayersFile::LoadDocument(IHierStorage* root, const Walk& load)
{
    if (!root) return false;
    try {
        load(root);
        return true;
    } catch (const EngineError& error) {
        LogError(kTag, std::string(m_fileName) + " could not be loaded: " + error.what());
        return false;
    }
}

std::string TPlayersFile::ToText(std::string_view rootName, const Walk& save)
{
    Ref<IHierStorageRoot> document = NewStorage(rootName);
    if (!document) return {};
    save(Query<IHierStorage>(document).Get());
    return document->SaveToText();
}

bool TPlayersFile::Save(std::string_view rootName, const Walk& save)
{
    if (m_keepPlayersFile) {
        LogErrorOnce(kTag, "not saving " + std::string(m_fileName) +
                               ": it could not be loaded in this run and is kept as it was");
        return false;
    }
    return SaveUserStore(m_fileName, m_key, ToText(rootName, save));
}

} // namespace glint
