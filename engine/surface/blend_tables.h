// The row tables of the processor paths, for the path choice only.
#pragma once

#include "engine/surface/blend.h"

namespace glint::blend {
namespace sse2 {
const RowKernels& Kernels() noexcept;
}
namespace avx2 {
const RowKernels& Kernels() noexcept;
}
} // namespace glint::blend
