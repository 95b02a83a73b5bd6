// Small surfaces for the surface tests: a size, an alpha flag and one fill colour.
#pragma once

#include <cstdint>

#include "engine/surface/surface.h"

namespace glint::test {

inline Ref<TSurface> MakeSurface(int w, int h, bool alpha, uint32_t fill)
{
    Ref<TSurface> s = Create<TSurface>();
    s->SetSize(w, h);
    s->SetHasAlpha(alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->ScanLine(y)[x] = fill;
    return s;
}

} // namespace glint::test
