// The game framework's controls: their type keys, registered once by the start-up list.
#pragma once

namespace glint {

void RegisterControlClasses();

} // namespace glint
