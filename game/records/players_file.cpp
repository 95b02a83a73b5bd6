/*
 * Load picks one copy of the file and hands its root to the load walk, while Save builds a new
 * document through the save walk and gives its text to the user store. The two share one flag: a
 * player's file that failed its walk blocks later saves by this object.
 */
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

void TPlayersFile::Load(TFileSource source)
{
    TStoreLoad store;
    bool playersFile = false;
    if (source != TFileSource::ProgramFolder) {
        store = LoadUserStore(m_fileName, m_key);
        // A player's copy that exists but did not load still counts, so the program folder's copy
        // does not replace it.
        playersFile = store.status != TStoreStatus::Missing || source == TFileSource::PlayersOnly;
    }
    if (!playersFile) store = LoadProgramStore(m_fileName, m_key);
    if (store.status != TStoreStatus::Loaded) return;
    // A failed walk of the program folder's copy leaves saving open.
    if (!LoadDocument(store.root.Get()) && playersFile) m_keepPlayersFile = true;
}

bool TPlayersFile::LoadDocument(IHierStorage* root)
{
    if (!root) return false;
    try {
        m_load(root);
        return true;
    } catch (const TEngineError& error) {
        LogError(kTag, std::string(m_fileName) + " could not be loaded: " + error.what());
        return false;
    }
}

std::string TPlayersFile::ToText() const
{
    Ref<IHierStorageRoot> document = NewStorage(m_rootName);
    if (!document) return {};
    m_save(Query<IHierStorage>(document).Get());
    return document->SaveToText();
}

bool TPlayersFile::Save()
{
    if (m_keepPlayersFile) {
        LogErrorOnce(kTag, "not saving " + std::string(m_fileName) +
                               ": it could not be loaded in this run and is kept as it was");
        return false;
    }
    return SaveUserStore(m_fileName, m_key, ToText());
}

} // namespace glint
