/*
 * Ties each text key to the class created for it, one template call per class. The keys are
 * matched against stored data, so a changed text here stops existing lists that use the old one
 * from creating that kind.
 */
#include "engine/core/resources/resource_registry.h"

#include "engine/core/resources/font_resource.h"
#include "engine/core/resources/group_resource.h"
#include "engine/core/resources/image_resource.h"
#include "engine/core/resources/sound_resource.h"
#include "engine/foundation/registry.h"

namespace glint {

void RegisterResourceClasses()
{
    RegisterTypeKey<TImageResource>("ImageResource");
    RegisterTypeKey<TFontResource>("FontResource");
    RegisterTypeKey<TFontSubstituteResource>("FontSubstituteResource");
    RegisterTypeKey<TSoundResource>("SoundResource");
    RegisterTypeKey<TSoundGroupResource>("SoundGroupResource");
    RegisterTypeKey<TMusicResource>("MusicResource");
    RegisterTypeKey<TMusicGroupResource>("MusicGroupResource");
}

} // namespace glint
