// The choice of the processor path for the blend and sampling rows.
#include "engine/surface/blend.h"
#include "engine/surface/blend_tables.h"

namespace glint::blend {
namespace {

// Chooses which instruction set the row and sampling tables come from. The choice lives in one
// function-local static that CurrentPath fills on first use with the best path the processor
// offers. SetBlendPath may replace it later, and ActiveKernels and ActiveSampleKernels look it up
// on each call, so a table reference fetched before a switch still belongs to the old path.
TBlendPath BestPath() noexcept
{
#if defined(__x86_64__)
    // The processor model may not be read yet when this runs during static initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return TBlendPath::Avx2;
    return TBlendPath::Sse2;
#else
    return TBlendPath::Scalar;
#endif
}

TBlendPath& CurrentPath() noexcept
{
    static TBlendPath path = BestPath();
    return path;
}

} // namespace

bool IsPathSupported(TBlendPath path) noexcept
{
    switch (path) {
    case TBlendPath::Scalar: return true;
#if defined(__x86_64__)
    case TBlendPath::Sse2: return true;
    case TBlendPath::Avx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2") != 0;
#endif
    default: return false;
    }
}

const TRowKernels& KernelsFor(TBlendPath path) noexcept
{
    // A path the processor cannot run gets the scalar table, because calling the AVX2 rows without
    // AVX2 would stop on an illegal instruction.
    if (!IsPathSupported(path)) return scalar::Kernels();
    switch (path) {
    case TBlendPath::Sse2: return sse2::Kernels();
    case TBlendPath::Avx2: return avx2::Kernels();
    default: return scalar::Kernels();
    }
}

const TRowKernels& ActiveKernels() noexcept { return KernelsFor(CurrentPath()); }

const TSampleKernels& SampleKernelsFor(TBlendPath path) noexcept
{
    if (!IsPathSupported(path)) return scalar::SampleTable();
    switch (path) {
    case TBlendPath::Sse2: return sse2::SampleTable();
    case TBlendPath::Avx2: return avx2::SampleTable();
    default: return scalar::SampleTable();
    }
}

const TSampleKernels& ActiveSampleKernels() noexcept { return SampleKernelsFor(CurrentPath()); }

TBlendPath GetBlendPath() noexcept { return CurrentPath(); }

bool SetBlendPath(TBlendPath path) noexcept
{
    // A refused path leaves the current choice as it was.
    if (!IsPathSupported(path)) return false;
    CurrentPath() = path;
    return true;
}

const char* PathName(TBlendPath path) noexcept
{
    switch (path) {
    case TBlendPath::Scalar: return "scalar";
    case TBlendPath::Sse2: return "sse2";
    case TBlendPath::Avx2: return "avx2";
    }
    return "unknown";
}

} // namespace glint::blend
