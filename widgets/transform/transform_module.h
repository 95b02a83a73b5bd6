// The transform widgets' start-up step, called by RegisterWidgetClasses: every transform
// widget that data names by type key, the masks among them.
#pragma once

namespace glint {

// A key that is already present raises TEngineError.
void RegisterTransformWidgetClasses();

} // namespace glint
