// Registration of every function and path kind under its type key; the widget module's
// start-up step calls it once.
#pragma once

namespace glint {

void RegisterFunctionClasses();

} // namespace glint
