// The row tables of the processor paths, for the path choice only.
#pragma once

#include "engine/surface/blend.h"
#include "engine/surface/sample.h"

namespace glint::blend {
namespace sse2 {
const TRowKernels& Kernels() noexcept;
const TSampleKernels& SampleTable() noexcept;
} // namespace sse2
namespace avx2 {
const TRowKernels& Kernels() noexcept;
const TSampleKernels& SampleTable() noexcept;
} // namespace avx2
} // namespace glint::blend
