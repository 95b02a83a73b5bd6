/*
 * Fills the registry of type keys with the widget library's classes, the core's two first and then
 * each folder's; run it once, before widget data is loaded, since a key already present raises
 * TEngineError.
 */
#include "widgets/core/widgets_module.h"

#include "engine/foundation/registry.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/widget_factory.h"
#include "widgets/effects/effects_module.h"
#include "widgets/particles/particles_module.h"
#include "widgets/scenarios/scenarios_module.h"
#include "widgets/transform/transform_module.h"
#include "widgets/visual/visual_module.h"

namespace glint {

void RegisterWidgetClasses()
{
    RegisterTypeKey<TVisualGroupWidget>();
    RegisterTypeKey<TWidgetFactory>();
    RegisterVisualWidgetClasses();
    RegisterTransformWidgetClasses();
    RegisterEffectWidgetClasses();
    RegisterParticleClasses();
    RegisterScenarioClasses();
}

} // namespace glint
