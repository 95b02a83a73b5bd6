// The AVX2 rows of the blends and the samplers: eight pixels per vector, used only where the
// processor reports AVX2.
//
// WARNING: everything below the target pragma is compiled for AVX2. Standard headers are
// included above it so that no inline library function shared with other files gets an AVX2
// body; only this file's own (internal) code lives inside the region.
#include <cstdint>

#include "engine/surface/blend_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/surface/blend_simd.h"
#include "engine/surface/sample_simd.h"

namespace glint::blend::avx2 {
namespace {

struct V {
    using Reg = __m256i;
    static constexpr int kPixels = 8;

    static Reg Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint32_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Reg Zero() { return _mm256_setzero_si256(); }
    static Reg Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static Reg Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Reg Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    // Unpack and pack both work within each 128-bit half, so Pack(Lo, Hi) keeps pixel order.
    static Reg Lo(Reg v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static Reg Hi(Reg v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static Reg Pack(Reg lo, Reg hi) { return _mm256_packus_epi16(lo, hi); }
    static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static Reg Mul16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static Reg MulHi16(Reg a, Reg b) { return _mm256_mulhi_epu16(a, b); }
    static Reg MulHiSigned16(Reg a, Reg b) { return _mm256_mulhi_epi16(a, b); }
    static Reg Madd16(Reg a, Reg b) { return _mm256_madd_epi16(a, b); }
    static Reg Shr16(Reg a, int n) { return _mm256_srli_epi16(a, n); }
    static Reg Shl16(Reg a, int n) { return _mm256_slli_epi16(a, n); }
    static Reg Shr32(Reg a, int n) { return _mm256_srli_epi32(a, n); }
    static Reg Shl32(Reg a, int n) { return _mm256_slli_epi32(a, n); }
    static Reg Sra16(Reg a, int n) { return _mm256_srai_epi16(a, n); }
    static Reg Sra32(Reg a, int n) { return _mm256_srai_epi32(a, n); }
    static Reg Add32(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    static Reg Sub32(Reg a, Reg b) { return _mm256_sub_epi32(a, b); }
    static Reg AddSat8(Reg a, Reg b) { return _mm256_adds_epu8(a, b); }
    static Reg Max16(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
    static Reg Gt16(Reg a, Reg b) { return _mm256_cmpgt_epi16(a, b); }
    static Reg Eq32(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
    static Reg Gt32(Reg a, Reg b) { return _mm256_cmpgt_epi32(a, b); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
    static Reg Select(Reg mask, Reg a, Reg b) { return _mm256_blendv_epi8(b, a, mask); }
    static Reg Alpha16(Reg v)
    {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    static Reg Gather(const uint32_t* base, Reg index)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
    }
    // Lanes without mask read nothing, so their indices may point anywhere.
    static Reg GatherOr(Reg fallback, const uint32_t* base, Reg index, Reg mask)
    {
        return _mm256_mask_i32gather_epi32(fallback, reinterpret_cast<const int*>(base), index, mask, 4);
    }
    // base[index] into first and base[index + 1] into second, one 64-bit load per lane: on
    // the processors measured, plain loads beat the 64-bit hardware gathers here.
    static void GatherPairs(const uint32_t* base, Reg index, Reg& first, Reg& second)
    {
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        auto pair = [base](int32_t i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)); };
        // low holds pixels 0, 1 and 4, 5, high 2, 3 and 6, 7, each half as the words
        // first, first, second, second of its two pixels.
        const Reg low = _mm256_setr_m128i(_mm_unpacklo_epi32(pair(at[0]), pair(at[1])),
                                          _mm_unpacklo_epi32(pair(at[4]), pair(at[5])));
        const Reg high = _mm256_setr_m128i(_mm_unpacklo_epi32(pair(at[2]), pair(at[3])),
                                           _mm_unpacklo_epi32(pair(at[6]), pair(at[7])));
        first = _mm256_unpacklo_epi64(low, high);
        second = _mm256_unpackhi_epi64(low, high);
    }
};

} // namespace

const TRowKernels& Kernels() noexcept
{
    static const TRowKernels kTable = simd::MakeKernels<V>();
    return kTable;
}

const TSampleKernels& SampleTable() noexcept
{
    static const TSampleKernels kTable = simd::MakeSampleKernels<V>();
    return kTable;
}

} // namespace glint::blend::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace glint::blend::avx2 {
const TRowKernels& Kernels() noexcept { return scalar::Kernels(); }
const TSampleKernels& SampleTable() noexcept { return scalar::SampleTable(); }
} // namespace glint::blend::avx2

#endif
