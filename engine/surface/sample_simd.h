// The fast sampling rows, written once over the vector operations V of the SSE2 and AVX2
// files (the blend rows' V, with gathers). Each row is cut into the span whose positions
// reach the source and the parts before and after it, which only touch the alpha byte.
// Inside the span every position lies in -65536 .. 32767 * 65536, so positions are stepped
// in 32-bit lanes, wrapping harmlessly past the span's end. The bilinear weights are 16-bit
// fractions: (f * diff) >> 16 is the signed high half of f * diff, corrected by diff where f
// reads as negative in a signed lane. Rows shorter than a vector, and the tail of every span,
// go through the scalar reference.
//
// WARNING: internal; only blend_sse2.cpp and blend_avx2.cpp include it, the latter inside its
// AVX2 target region. Nothing here may call a standard-library template.
#pragma once

#include <cstdint>

#include "engine/surface/sample.h"

namespace glint::blend::simd {

// The largest source side and row stride the fast rows index in 16-bit halves; larger
// sources go through the scalar rows.
inline constexpr int kMaxIndexedSide = 32767;

template <class V>
struct Samplers {
    using R = typename V::Reg;
    static constexpr int kN = V::kPixels;

    static R AlphaBytes() { return V::Set32(0xFF000000u); }
    static R ColourBytes() { return V::Set32(0x00FFFFFFu); }

    // p, p + step, p + 2 * step, ... modulo 2^32.
    static R Lanes(int64_t p, int64_t step)
    {
        alignas(32) uint32_t lanes[kN];
        for (int i = 0; i < kN; ++i) lanes[i] = static_cast<uint32_t>(p + i * step);
        return V::Load(lanes);
    }
    static R Step(int64_t step) { return V::Set32(static_cast<uint32_t>(step * kN)); }
    // y * stride + x with x = u >> 16 in the low half of each lane, y = v >> 16 in the high
    // half, and key holding 1 and the stride in the same halves.
    static R Index(R u, R v, R key) { return V::Madd16(V::Or(V::Shr32(u, 16), V::And(v, V::Set32(0xFFFF0000u))), key); }
    static R Key(const SampleArgs& s) { return V::Set32(static_cast<uint32_t>(s.stride) << 16 | 1u); }
    // The fraction of each lane in both of its 16-bit halves.
    static R Fraction(R p) { return V::Or(V::And(p, V::Set32(0xFFFFu)), V::Shl32(p, 16)); }
    // a + ((f * (b - a)) >> 16) per 16-bit lane, f in 0..65535 held as signed; fSign is f >> 15.
    static R Lerp(R a, R b, R f, R fSign)
    {
        const R diff = V::Sub16(b, a);
        return V::Add16(a, V::Add16(V::MulHiSigned16(f, diff), V::And(diff, fSign)));
    }

    // The four neighbours a (top left), b, c, e mixed by the fractions wx and wy.
    static R Bilinear(R a, R b, R c, R e, R wx, R wy)
    {
        const R wxSign = V::Sra16(wx, 15);
        const R upper = Lerp(a, b, wx, wxSign);
        const R lower = Lerp(c, e, wx, wxSign);
        return Lerp(upper, lower, wy, V::Sra16(wy, 15));
    }

    // Positions outside the source: nearest clears the alpha byte (sets it on a destination
    // without alpha); smooth clears it on a destination with alpha and leaves the rest.
    template <bool kSmooth, bool kDestAlpha>
    static void Outside(uint32_t* dest, int count)
    {
        if constexpr (kSmooth && !kDestAlpha) return;
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R d = V::Load(dest + i);
            V::Store(dest + i, kDestAlpha ? V::And(d, ColourBytes()) : V::Or(d, AlphaBytes()));
        }
        for (; i < count; ++i) dest[i] = kDestAlpha ? dest[i] & 0x00FFFFFFu : dest[i] | 0xFF000000u;
    }

    static SamplePosition Advanced(const SamplePosition& at, int i)
    {
        return {at.u + i * at.du, at.v + i * at.dv, at.du, at.dv};
    }

    // Every position inside the source.
    template <bool kDestAlpha>
    static void NearestSpan(uint32_t* dest, int count, const SamplePosition& at, const SampleArgs& s)
    {
        const R key = Key(s), stepU = Step(at.du), stepV = Step(at.dv);
        R u = Lanes(at.u, at.du), v = Lanes(at.v, at.dv);
        int i = 0;
        for (; i + kN <= count; i += kN) {
            R p = V::Gather(s.pixels, Index(u, v, key));
            if constexpr (!kDestAlpha) p = V::Or(p, AlphaBytes());
            V::Store(dest + i, p);
            u = V::Add32(u, stepU);
            v = V::Add32(v, stepV);
        }
        scalar::SampleNearest(dest + i, count - i, Advanced(at, i), s);
    }

    // Every position in -65536 <= u < width * 65536, likewise v: the integer parts lie in
    // -1 .. side - 1, and each neighbour outside the source is the destination pixel.
    template <bool kDestAlpha>
    static void SmoothSpan(uint32_t* dest, int count, const SamplePosition& at, const SampleArgs& s)
    {
        const R key = Key(s), stepU = Step(at.du), stepV = Step(at.dv);
        const R minus1 = V::Set32(0xFFFFFFFFu);
        const R lastX = V::Set32(static_cast<uint32_t>(s.width - 1));
        const R lastY = V::Set32(static_cast<uint32_t>(s.height - 1));
        const R toRight = V::Set32(1u), toBelow = V::Set32(static_cast<uint32_t>(s.stride));
        const R toBelowRight = V::Set32(static_cast<uint32_t>(s.stride + 1));
        R u = Lanes(at.u, at.du), v = Lanes(at.v, at.dv);
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R d = V::Load(dest + i);
            const R x = V::Sra32(u, 16), y = V::Sra32(v, 16);
            const R left = V::Gt32(x, minus1), top = V::Gt32(y, minus1);
            const R right = V::Gt32(lastX, x), bottom = V::Gt32(lastY, y);
            const R index = Index(u, v, key);
            const R p00 = V::GatherOr(d, s.pixels, index, V::And(left, top));
            const R p10 = V::GatherOr(d, s.pixels, V::Add32(index, toRight), V::And(right, top));
            const R p01 = V::GatherOr(d, s.pixels, V::Add32(index, toBelow), V::And(left, bottom));
            const R p11 = V::GatherOr(d, s.pixels, V::Add32(index, toBelowRight), V::And(right, bottom));
            const R fx = Fraction(u), fy = Fraction(v);
            const R lo = Bilinear(V::Lo(p00), V::Lo(p10), V::Lo(p01), V::Lo(p11), V::Unpack32Lo(fx), V::Unpack32Lo(fy));
            const R hi = Bilinear(V::Hi(p00), V::Hi(p10), V::Hi(p01), V::Hi(p11), V::Unpack32Hi(fx), V::Unpack32Hi(fy));
            R out = V::Pack(lo, hi);
            if constexpr (!kDestAlpha) out = V::Or(V::And(out, ColourBytes()), V::And(d, AlphaBytes()));
            V::Store(dest + i, out);
            u = V::Add32(u, stepU);
            v = V::Add32(v, stepV);
        }
        scalar::SampleSmooth(dest + i, count - i, Advanced(at, i), s);
    }

    template <bool kSmooth, bool kDestAlpha>
    static void Row(uint32_t* dest, int count, const SamplePosition& at, const SampleArgs& s)
    {
        if (!s.pixels || s.stride < 0 || s.stride > kMaxIndexedSide || s.width > kMaxIndexedSide ||
            s.height > kMaxIndexedSide) {
            kSmooth ? scalar::SampleSmooth(dest, count, at, s) : scalar::SampleNearest(dest, count, at, s);
            return;
        }
        constexpr int64_t kOne = 65536;
        const SampleSpan span = FindSampleSpan(at, count, kSmooth ? -kOne : 0, kOne * s.width, kOne * s.height);
        Outside<kSmooth, kDestAlpha>(dest, span.first);
        const int inside = span.last - span.first;
        if constexpr (kSmooth) SmoothSpan<kDestAlpha>(dest + span.first, inside, Advanced(at, span.first), s);
        else NearestSpan<kDestAlpha>(dest + span.first, inside, Advanced(at, span.first), s);
        Outside<kSmooth, kDestAlpha>(dest + span.last, count - span.last);
    }
};

template <class V>
SampleKernels MakeSampleKernels()
{
    using S = Samplers<V>;
    SampleKernels k{};
    k.nearest = [](uint32_t* d, int n, const SamplePosition& at, const SampleArgs& a) {
        a.destHasAlpha ? S::template Row<false, true>(d, n, at, a) : S::template Row<false, false>(d, n, at, a);
    };
    k.smooth = [](uint32_t* d, int n, const SamplePosition& at, const SampleArgs& a) {
        a.destHasAlpha ? S::template Row<true, true>(d, n, at, a) : S::template Row<true, false>(d, n, at, a);
    };
    return k;
}

} // namespace glint::blend::simd
