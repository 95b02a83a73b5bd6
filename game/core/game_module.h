// The game framework's registration function, called by the start-up list after the widget
// classes.
#pragma once

namespace glint {

void RegisterGameClasses();

} // namespace glint
