// The appearance effects' start-up step, called by RegisterWidgetClasses: the effect widget,
// the collection of effects and the effects that data names by type key.
#pragma once

namespace glint {

// A key that is already present raises TEngineError.
void RegisterEffectWidgetClasses();

} // namespace glint
