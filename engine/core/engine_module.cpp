#include "engine/core/engine_module.h"

#include "engine/core/resources/resource_registry.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/registry.h"

namespace glint {

void RegisterEngineClasses()
{
    RegisterTypeKey<TSound>("Sound");
    RegisterTypeKey<TMusic>("Music");
    RegisterResourceClasses();
}

} // namespace glint
