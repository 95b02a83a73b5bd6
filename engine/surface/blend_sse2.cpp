// The SSE2 rows of the blends and the samplers: four pixels per vector. SSE2 is part of
// every x86-64 processor; it has no gather, so the samplers load their pixels one by one.
#include "engine/surface/blend_tables.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "engine/surface/blend_simd.h"
#include "engine/surface/sample_simd.h"

namespace glint::blend::sse2 {
namespace {

// Maps the vector operations used by the shared row and sampler templates onto SSE2 intrinsics.
// Kernels and SampleTable instantiate those templates with V once, on their first call, and return
// the same table from then on. On targets other than x86-64 the two functions forward to the
// scalar tables, so callers link without conditions of their own.
struct V {
    using Reg = __m128i;
    static constexpr int kPixels = 4;

    // The unaligned form lets a row start at any pixel address.
    static Reg Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Reg Zero() { return _mm_setzero_si128(); }
    static Reg Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static Reg Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Reg Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    // Interleaving with zeros widens the first two pixels to 16-bit lanes; Hi does the same for
    // the last two, and Pack restores the order.
    static Reg Lo(Reg v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static Reg Hi(Reg v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    // Lanes are read as signed and clamped, so -5 becomes 0 and 300 becomes 255. LinearLightOp
    // depends on this for its clamp.
    static Reg Pack(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
    static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg Mul16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    // The unsigned form matters to the blends: e * s in OverlayOp can pass 32767, which
    // MulHiSigned16 would read as negative.
    static Reg MulHi16(Reg a, Reg b) { return _mm_mulhi_epu16(a, b); }
    static Reg MulHiSigned16(Reg a, Reg b) { return _mm_mulhi_epi16(a, b); }
    static Reg Madd16(Reg a, Reg b) { return _mm_madd_epi16(a, b); }
    static Reg Shr16(Reg a, int n) { return _mm_srli_epi16(a, n); }
    static Reg Shl16(Reg a, int n) { return _mm_slli_epi16(a, n); }
    static Reg Shr32(Reg a, int n) { return _mm_srli_epi32(a, n); }
    static Reg Shl32(Reg a, int n) { return _mm_slli_epi32(a, n); }
    static Reg Sra16(Reg a, int n) { return _mm_srai_epi16(a, n); }
    static Reg Sra32(Reg a, int n) { return _mm_srai_epi32(a, n); }
    static Reg Add32(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    static Reg Sub32(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
    static Reg AddSat8(Reg a, Reg b) { return _mm_adds_epu8(a, b); }
    static Reg Max16(Reg a, Reg b) { return _mm_max_epi16(a, b); }
    // The compare is signed, so unsigned lane values must stay below 32768 to be ordered
    // correctly.
    static Reg Gt16(Reg a, Reg b) { return _mm_cmpgt_epi16(a, b); }
    static Reg Eq32(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
    static Reg Gt32(Reg a, Reg b) { return _mm_cmpgt_epi32(a, b); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    // Computes ~a & b: the first operand is the inverted one.
    static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
    // Works bit by bit, so each lane of the mask must be all ones or all zeros; a partial mask
    // would mix bits of a and b.
    static Reg Select(Reg mask, Reg a, Reg b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    // Each pixel's alpha lane copied into its four lanes.
    static Reg Alpha16(Reg v)
    {
        // SSE2 shuffles 16-bit lanes only within one 64-bit half at a time, so each of the two
        // pixels gets its own shuffle.
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    // base[index] per lane.
    static Reg Gather(const uint32_t* base, Reg index)
    {
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        return _mm_setr_epi32(static_cast<int>(base[at[0]]), static_cast<int>(base[at[1]]),
                              static_cast<int>(base[at[2]]), static_cast<int>(base[at[3]]));
    }
    // base[index] where mask is set, fallback elsewhere; unset lanes read nothing.
    static Reg GatherOr(Reg fallback, const uint32_t* base, Reg index, Reg mask)
    {
        alignas(16) int32_t at[4], use[4];
        alignas(16) uint32_t out[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        _mm_store_si128(reinterpret_cast<__m128i*>(use), mask);
        // Storing the fallback first means lanes with a clear mask already hold their result.
        _mm_store_si128(reinterpret_cast<__m128i*>(out), fallback);
        for (int i = 0; i < 4; ++i)
            if (use[i]) out[i] = base[at[i]];
        return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
    }
    // base[index] into first and base[index + 1] into second, one 64-bit load per lane.
    static void GatherPairs(const uint32_t* base, Reg index, Reg& first, Reg& second)
    {
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        // Each load reads two neighbouring pixels, so base[index + 1] must be readable for every
        // lane, even if the caller ignores second.
        auto pair = [base](int32_t i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)); };
        // Interleaving puts both first pixels ahead of both second ones, giving p0, q0, p1, q1 for
        // pairs p and q. The 64-bit unpacks below then only join matching halves.
        const Reg low = _mm_unpacklo_epi32(pair(at[0]), pair(at[1]));
        const Reg high = _mm_unpacklo_epi32(pair(at[2]), pair(at[3]));
        first = _mm_unpacklo_epi64(low, high);
        second = _mm_unpackhi_epi64(low, high);
    }
};

} // namespace

const TRowKernels& Kernels() noexcept
{
    // Initialisation of a local static is thread-safe, and the returned reference stays valid for
    // later calls.
    static const TRowKernels kTable = simd::MakeKernels<V>();
    return kTable;
}

const TSampleKernels& SampleTable() noexcept
{
    static const TSampleKernels kTable = simd::MakeSampleKernels<V>();
    return kTable;
}

} // namespace glint::blend::sse2

#else

namespace glint::blend::sse2 {
// KernelsFor names this function on every target, so it must exist here, although IsPathSupported
// turns the SSE2 path down first.
const TRowKernels& Kernels() noexcept { return scalar::Kernels(); }
const TSampleKernels& SampleTable() noexcept { return scalar::SampleTable(); }
} // namespace glint::blend::sse2

#endif
