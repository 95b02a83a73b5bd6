/*
 * Builds screens from their elements and keeps them keyed by name, logging and skipping an element
 * that yields no screen or repeats a name.
 */
#include "game/core/screen_collection.h"

#include <utility>

#include "engine/foundation/log.h"
#include "engine/services/attributes.h"

namespace glint {

void TGSCollection::Init()
{
    TTypedCreationPersistItemCollection::Init();
    SetTagNames("gamescreens", "gamescreen");
}

bool TGSCollection::AddScreen(Ref<IGameScreenSlave> screen)
{
    if (!screen) return false;
    const std::string name = screen->GetName();
    return Items().Add(Ref<TAbstractObject>(std::move(screen)), false, name);
}

int TGSCollection::PositionOf(IGameScreenSlave* screen)
{
    if (!screen) return -1;
    const int at = IndexOf(screen->GetName());
    if (at < 0) return -1;
    // A different screen may hold the same name, so the object found is compared with the one
    // asked for.
    return GetScreen(TVariant(at)).Get() == screen ? at : -1;
}

void TGSCollection::LoadItem(IHierStorage* element)
{
    Ref<TAbstractObject> object = CreateItem(element);
    Ref<IGameScreenSlave> screen = Query<IGameScreenSlave>(object);
    if (!screen) {
        LogError("game", "screen \"" + ReadTextAttr(element, "name", "") + "\" is skipped: its type \"" +
                             ReadTextAttr(element, "type", "") + "\" is no game screen");
        return;
    }
    // Loading comes before adding, because AddScreen takes the key from the screen's name at that
    // moment.
    if (auto* persist = dynamic_cast<IHierPersist*>(object.Get())) persist->Load(element);
    if (!AddScreen(screen)) LogError("game", "a second screen \"" + screen->GetName() + "\" is skipped");
}

} // namespace glint
