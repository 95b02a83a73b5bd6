// The particle systems' start-up step, run by the widget module's registration.
#pragma once

namespace glint {

// Registers the particle systems' type keys; a key that is already present raises TEngineError.
void RegisterParticleClasses();

} // namespace glint
