/*
 * Registers three classes under their own type keys: the game, the base screen and the resource
 * file.
 */
#include "game/core/game_module.h"

#include "engine/foundation/registry.h"
#include "game/core/game.h"
#include "game/core/game_screen.h"
#include "game/core/resource_files.h"

namespace glint {

void RegisterGameClasses()
{
    RegisterTypeKey<TGame>();
    RegisterTypeKey<TGameScreen>();
    RegisterTypeKey<TResourceFile>();
}

} // namespace glint
