/*
 * Enters the type keys of three scenario classes in the registry, the fading and moving ones
 * beside the plain "scenario".
 */
#include "widgets/scenarios/scenarios_module.h"

#include "engine/foundation/registry.h"
#include "widgets/scenarios/test_scenario.h"
#include "widgets/scenarios/transparent_scenario.h"

namespace glint {

void RegisterScenarioClasses()
{
    RegisterTypeKey<TTestScenario>();
    RegisterTypeKey<TTransparentScenario>();
    RegisterTypeKey<TMoveScenario>();
}

} // namespace glint
