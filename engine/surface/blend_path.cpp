// The choice of the processor path for the blend and sampling rows.
#include "engine/surface/blend.h"
#include "engine/surface/blend_tables.h"

namespace glint::blend {
namespace {

BlendPath BestPath() noexcept
{
#if defined(__x86_64__)
    // The processor model may not be read yet when this runs during static initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return BlendPath::Avx2;
    return BlendPath::Sse2;
#else
    return BlendPath::Scalar;
#endif
}

BlendPath& CurrentPath() noexcept
{
    static BlendPath path = BestPath();
    return path;
}

} // namespace

bool IsPathSupported(BlendPath path) noexcept
{
    switch (path) {
    case BlendPath::Scalar: return true;
#if defined(__x86_64__)
    case BlendPath::Sse2: return true;
    case BlendPath::Avx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2") != 0;
#endif
    default: return false;
    }
}

const RowKernels& KernelsFor(BlendPath path) noexcept
{
    if (!IsPathSupported(path)) return scalar::Kernels();
    switch (path) {
    case BlendPath::Sse2: return sse2::Kernels();
    case BlendPath::Avx2: return avx2::Kernels();
    default: return scalar::Kernels();
    }
}

const RowKernels& ActiveKernels() noexcept { return KernelsFor(CurrentPath()); }

const SampleKernels& SampleKernelsFor(BlendPath path) noexcept
{
    if (!IsPathSupported(path)) return scalar::SampleTable();
    switch (path) {
    case BlendPath::Sse2: return sse2::SampleTable();
    case BlendPath::Avx2: return avx2::SampleTable();
    default: return scalar::SampleTable();
    }
}

const SampleKernels& ActiveSampleKernels() noexcept { return SampleKernelsFor(CurrentPath()); }

BlendPath GetBlendPath() noexcept { return CurrentPath(); }

bool SetBlendPath(BlendPath path) noexcept
{
    if (!IsPathSupported(path)) return false;
    CurrentPath() = path;
    return true;
}

const char* PathName(BlendPath path) noexcept
{
    switch (path) {
    case BlendPath::Scalar: return "scalar";
    case BlendPath::Sse2: return "sse2";
    case BlendPath::Avx2: return "avx2";
    }
    return "unknown";
}

} // namespace glint::blend
