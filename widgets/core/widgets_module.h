// The widget module's start-up step: every class of the widget core that data names by type
// key is registered here, beside the functions' RegisterFunctionClasses.
#pragma once

namespace glint {

// Registers the widget core's type keys, then the visual widgets' (RegisterVisualWidgetClasses);
// a key that is already present raises TEngineError.
void RegisterWidgetClasses();

} // namespace glint
