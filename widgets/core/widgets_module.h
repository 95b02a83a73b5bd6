// The widget module's start-up step: every class of the widget library that data names by type
// key is registered here, the folders' own registration functions among them, beside the
// functions' RegisterFunctionClasses.
#pragma once

namespace glint {

// Registers the widget library's type keys: the core's, then the visual, transform and effect
// widgets'; a key that is already present raises TEngineError.
void RegisterWidgetClasses();

} // namespace glint
