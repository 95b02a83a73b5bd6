// The general scenarios' start-up step, run by the widget module's registration.
#pragma once

namespace glint {

// Registers the scenarios' type keys; a key that is already present raises TEngineError.
void RegisterScenarioClasses();

} // namespace glint
