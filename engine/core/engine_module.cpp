/*
 * Enters the cue and resource classes in the type-key registry, one call per class.
 */
#include "engine/core/engine_module.h"

#include "engine/core/resources/font_resource.h"
#include "engine/core/resources/group_resource.h"
#include "engine/core/resources/image_resource.h"
#include "engine/core/resources/sound_resource.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/registry.h"

namespace glint {

// Call it once: while the first call's keys are present, a second one throws at TSound and
// registers nothing.
void RegisterEngineClasses()
{
    RegisterTypeKey<TSound>();
    RegisterTypeKey<TMusic>();

    RegisterTypeKey<TImageResource>();
    RegisterTypeKey<TFontResource>();
    RegisterTypeKey<TFontSubstituteResource>();
    RegisterTypeKey<TSoundResource>();
    RegisterTypeKey<TSoundGroupResource>();
    RegisterTypeKey<TMusicResource>();
    RegisterTypeKey<TMusicGroupResource>();
}

} // namespace glint
