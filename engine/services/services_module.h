// The start-up and end steps of the engine's program-wide services, in the order the start-up
// list (app/startup.h) runs them; the product values' step after them is
// TranslateProductTexts (engine/services/product.h).
#pragma once

namespace glint {

// The user store, the options store (not yet loaded), the language service and the statistics log.
void StartServices();
void EndServices();
// The engine routines' step: the data-archive extension, the default language file, the
// program folder as the current folder, and the default language table. A default language
// file that does not parse raises TEngineError.
void StartEngineRoutines();

} // namespace glint
