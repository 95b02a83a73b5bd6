/*
 * Registers three classes by type key in a fixed order; a raised TEngineError leaves the later
 * ones unregistered.
 */
#include "widgets/effects/effects_module.h"

#include "engine/foundation/registry.h"
#include "widgets/effects/appearance_effect_collection.h"
#include "widgets/effects/appearance_effect_widget.h"

namespace glint {

void RegisterEffectWidgetClasses()
{
    RegisterTypeKey<TAppearanceEffectWdiget>();
    RegisterTypeKey<TAppearanceEffectCollection>();
    RegisterTypeKey<TFunctionAppearanceEffect>();
}

} // namespace glint
