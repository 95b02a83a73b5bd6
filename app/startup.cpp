/*
 * Builds the program's module sequence as a list of named entries, each with a start step, an end
 * step or both. Type keys are registered before the platform factories are installed, and those
 * before the services start, so a later step can rely on the earlier ones. The end steps run
 * backwards, which is why the registry, first in the list and without a start step, is cleared
 * last.
 */
#include "app/startup.h"

#include "engine/core/engine_module.h"
#include "engine/foundation/registry.h"
#include "engine/services/product.h"
#include "engine/services/services_module.h"
#include "game/controls/controls_module.h"
#include "game/core/game_module.h"
#include "game/records/high_scores.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"

namespace glint {

TModuleSequence MakeProgramModules(const TPlatformSetup& platform)
{
    return TModuleSequence({
        {"registry", nullptr, ClearRegistry},
        // Type keys, one registration function per subsystem, lower layers first.
        {"engine classes", RegisterEngineClasses, nullptr},
        {"function classes", RegisterFunctionClasses, nullptr},
        {"widget classes", RegisterWidgetClasses, nullptr},
        {"game classes", RegisterGameClasses, nullptr},
        {"control classes", RegisterControlClasses, nullptr},
        // The puzzle's registration function follows here.
        {"platform",
         [platform] {
             SetProgramResources(platform.resources);
             SetPlatformWindowFactory(platform.window);
             SetAudioDeviceFactory(platform.audio);
         },
         [] {
             // Emptied in the reverse order of installing, so that a later sequence in the same
             // process does not find this one's factories.
             SetAudioDeviceFactory({});
             SetPlatformWindowFactory({});
             SetProgramResources({});
         }},
        {"services", StartServices, EndServices},
        {"engine routines", StartEngineRoutines, nullptr},
        {"product values", TranslateProductTexts, nullptr},
        // Every run names its high-score records from Record1 again.
        {"game records", ResetRecordNumbers, nullptr},
    });
}

} // namespace glint
