// Row loops of the rotated and scaled draws: one destination row sampled from 16.16 source
// positions that advance by fixed steps, nearest or bilinear. As for the blend rows there is
// one table per processor path, chosen by the same path setting (blend::SetBlendPath); the
// scalar rows are the reference the fast paths are tested against.
#pragma once

#include <cstdint>

#include "engine/surface/blend.h"

namespace glint::blend {

// The source position of a row's first pixel and its step per pixel, 16.16 in 64 bits.
struct TSamplePosition {
    int64_t u = 0;
    int64_t v = 0;
    int64_t du = 0;
    int64_t dv = 0;
};

struct TSampleArgs {
    const uint32_t* const* rows = nullptr; // the source's rows, height of them
    // The first row when row y starts at pixels + y * stride; null otherwise, and then every
    // path samples through rows.
    const uint32_t* pixels = nullptr;
    int64_t stride = 0;
    int width = 0;
    int height = 0;
    bool destHasAlpha = false;
};

// Rewrites dest[0, count) from the source positions at.u + i * at.du, at.v + i * at.dv.
using SampleFunction = void (*)(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& args);

struct TSampleKernels {
    SampleFunction nearest;
    SampleFunction smooth;
};

const TSampleKernels& ActiveSampleKernels() noexcept;
// The scalar table where the processor lacks the path.
const TSampleKernels& SampleKernelsFor(TBlendPath path) noexcept;

// The pixels [first, last) of a row whose positions all lie in lowest <= u < endU and
// lowest <= v < endV; first == last when there are none.
struct TSampleSpan {
    int first = 0;
    int last = 0;
};
TSampleSpan FindSampleSpan(const TSamplePosition& at, int count, int64_t lowest, int64_t endU, int64_t endV) noexcept;

namespace scalar {
void SampleNearest(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& args);
void SampleSmooth(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& args);
const TSampleKernels& SampleTable() noexcept;
} // namespace scalar

} // namespace glint::blend
