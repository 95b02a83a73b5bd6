// The engine module's start-up step: every class of the engine core that data names by type
// key is registered here, in one place.
#pragma once

namespace glint {

// Registers the engine's type keys; a key that is already present raises EngineError.
void RegisterEngineClasses();

} // namespace glint
