// The start-up and end steps of the engine's program-wide services, in the order the main
// routine runs them.
#pragma once

namespace glint {

// The options store (not yet loaded), the language service and the statistics log.
void StartServices();
void EndServices();
// The engine routines' step: the data-archive extension, the default language file, the
// program folder as the current folder, and the default language table. A default language
// file that does not parse raises TEngineError.
void StartEngineRoutines();
// The product values' step, last: the texts translated once at start.
void StartProductValues();

} // namespace glint
