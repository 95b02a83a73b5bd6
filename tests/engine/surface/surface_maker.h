// Small surfaces for the surface tests: a size, an alpha flag and one fill colour, or seeded
// random pixels whose channels lean towards the values where rounding and saturation bite.
#pragma once

#include <array>
#include <cstdint>
#include <random>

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

inline uint32_t RandomPixel(std::mt19937& rng)
{
    static constexpr std::array<uint32_t, 8> kEdges = {0, 1, 127, 128, 129, 254, 255, 64};
    uint32_t pixel = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t pick = rng() % 3;
        const uint32_t value = pick == 0 ? kEdges[rng() % kEdges.size()] : rng() & 0xFF;
        pixel |= value << shift;
    }
    return pixel;
}

inline Ref<TSurface> RandomSurface(std::mt19937& rng, int w, int h, bool alpha)
{
    Ref<TSurface> s = Create<TSurface>();
    s->SetSize(w, h);
    s->SetHasAlpha(alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->ScanLine(y)[x] = RandomPixel(rng);
    return s;
}

} // namespace glint::test
