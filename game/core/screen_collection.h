// TGSCollection: the keyed list of screens. The game keeps two: every screen the description
// defines ("gamescreens", each created by its "type"), and the stack of the shown ones.
#pragma once

#include "engine/services/persist.h"
#include "game/core/screens.h"

namespace glint {

class TGSCollection : public TTypedCreationPersistItemCollection, public virtual IGSCollection {
public:
    void Init() override;

    Ref<IGameScreenSlave> GetScreen(const TVariant& key) override { return Items().GetAs<IGameScreenSlave>(key); }
    [[nodiscard]] bool AddScreen(Ref<IGameScreenSlave> screen) override;
    // The screen's position, found by its name and checked to be that very screen; -1 when it
    // is not in the list.
    int PositionOf(IGameScreenSlave* screen);

protected:
    // An element whose type is no screen is skipped with one line.
    void LoadItem(IHierStorage* element) override;
};

} // namespace glint
