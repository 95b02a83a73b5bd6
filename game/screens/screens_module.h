// The generic screens' registration function, called by the start-up list after the control
// classes.
#pragma once

namespace glint {

void RegisterScreenClasses();

} // namespace glint
