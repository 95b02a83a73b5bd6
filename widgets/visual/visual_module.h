// The visual widgets' start-up step: every class of widgets/visual that data names by type key
// is registered here; RegisterWidgetClasses calls it.
#pragma once

namespace glint {

// A key that is already present raises TEngineError.
void RegisterVisualWidgetClasses();

} // namespace glint
