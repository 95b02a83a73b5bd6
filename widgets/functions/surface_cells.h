// Surfaces named by cells. A cell holds a float, so a surface travels through the function
// graph as a small whole-number handle (1, 2, ...) that this table resolves; the owner of the
// surface binds it, writes the handle into the cell and releases it when done.
#pragma once

#include "engine/foundation/object.h"

namespace glint {

class ISurface;

// A handle greater than 0 that holds a reference to the surface until it is released; 0 for
// no surface, or when every handle that a float holds exactly is taken.
float BindSurfaceCell(Ref<ISurface> surface);
void ReleaseSurfaceCell(float handle);
// The surface the value names; nothing for any other value.
Ref<ISurface> SurfaceOfCell(float value);

} // namespace glint
