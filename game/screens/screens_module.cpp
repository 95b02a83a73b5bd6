/*
 * Passes the generic screen classes to RegisterTypeKey, one call per class. A screen derived from
 * another, such as TGameScreenQueryDeleteProfile, must declare its own kTypeKey, or it would
 * inherit its parent's and the two would share one key.
 */
#include "game/screens/screens_module.h"

#include "engine/foundation/registry.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/options_screen.h"
#include "game/screens/query_dialog_screen.h"
#include "game/screens/quit_screen.h"
#include "game/screens/splash_screens.h"
#include "game/screens/user_profiles_screen.h"

namespace glint {

void RegisterScreenClasses()
{
    RegisterTypeKey<TGameScreenNewUser>();
    RegisterTypeKey<TGameScreenUserProfiles>();
    RegisterTypeKey<TGameScreenQueryDialog>();
    RegisterTypeKey<TGameScreenQueryDeleteProfile>();
    RegisterTypeKey<TGameScreenOptions>();
    RegisterTypeKey<TGameScreenSplash>();
    RegisterTypeKey<TGameScreenSplashLogos>();
    RegisterTypeKey<TGameScreenQuit>();
}

} // namespace glint
