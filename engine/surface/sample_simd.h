// The fast sampling rows, written once over the vector operations V of the SSE2 and AVX2
// files (the blend rows' V, with gathers). Each row is cut into the span whose positions
// reach the source and the parts before and after it, which only touch the alpha byte; the
// smooth span again into the inner part whose neighbours all lie inside, read in pairs
// without masks, and the edges around it. Inside a span every position lies in
// -65536 .. 32767 * 65536, so positions are stepped in 32-bit lanes, wrapping harmlessly past
// the span's end. The bilinear mix works on the even and the odd bytes apart, two channels
// per 32-bit lane, with 16-bit fractions: (f * diff) >> 16 is the signed high half of
// f * diff, corrected by diff where f reads as negative in a signed lane. The last pixels of
// a span, fewer than a vector, run as one vector on a copy with the lanes past the span
// masked off.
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
struct TSamplers {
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
    static R Index(R u, R v, R key)
    {
        return V::Madd16(V::Or(V::Shr32(u, 16), V::And(v, V::Set32(0xFFFF0000u))), key);
    }
    static R Key(const TSampleArgs& s) { return V::Set32(static_cast<uint32_t>(s.stride) << 16 | 1u); }
    // The fraction of each lane in both of its 16-bit halves.
    static R Fraction(R p) { return V::Or(V::And(p, V::Set32(0xFFFFu)), V::Shl32(p, 16)); }
    // a + ((f * (b - a)) >> 16) per 16-bit lane, f in 0..65535 held as signed; fSign is f >> 15.
    static R Lerp(R a, R b, R f, R fSign)
    {
        const R diff = V::Sub16(b, a);
        return V::Add16(a, V::Add16(V::MulHiSigned16(f, diff), V::And(diff, fSign)));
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

    static TSamplePosition Advanced(const TSamplePosition& at, int i)
    {
        return {at.u + i * at.du, at.v + i * at.dv, at.du, at.dv};
    }
    // All ones in lanes 0 .. n - 1.
    static R FirstLanes(int n)
    {
        alignas(32) uint32_t lanes[kN];
        for (int i = 0; i < kN; ++i) lanes[i] = i < n ? 0xFFFFFFFFu : 0u;
        return V::Load(lanes);
    }

    // The last count < kN pixels of a span as one vector: op(d, u, v, valid) on a copy, with
    // the lanes past the span marked invalid so that they read nothing.
    template <class Op>
    static void Part(uint32_t* dest, int count, R u, R v, Op op)
    {
        if (count <= 0) return;
        alignas(32) uint32_t part[kN] = {};
        for (int i = 0; i < count; ++i) part[i] = dest[i];
        V::Store(part, op(V::Load(part), u, v, FirstLanes(count)));
        for (int i = 0; i < count; ++i) dest[i] = part[i];
    }

    // Every position inside the source.
    template <bool kDestAlpha>
    static void NearestSpan(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& s)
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
        Part(dest + i, count - i, u, v, [&](R d, R pu, R pv, R valid) {
            const R p = V::GatherOr(d, s.pixels, Index(pu, pv, key), valid);
            return kDestAlpha ? p : V::Or(p, AlphaBytes());
        });
    }

    // The mixed pixels a, b (top left and right), c, e (bottom) by the fractions of u and v,
    // blue and red in the even bytes, green and alpha in the odd ones, each pixel's two
    // channels in the two 16-bit halves of its lane beside its fraction. A destination
    // without alpha keeps its alpha byte.
    template <bool kDestAlpha>
    static R Mix(R d, R a, R b, R c, R e, R u, R v)
    {
        const R fx = Fraction(u), fy = Fraction(v);
        const R fxSign = V::Sra16(fx, 15), fySign = V::Sra16(fy, 15);
        auto bilinear = [&](R p00, R p10, R p01, R p11) {
            return Lerp(Lerp(p00, p10, fx, fxSign), Lerp(p01, p11, fx, fxSign), fy, fySign);
        };
        const R lowBytes = V::Set32(0x00FF00FFu);
        const R even = bilinear(V::And(a, lowBytes), V::And(b, lowBytes), V::And(c, lowBytes), V::And(e, lowBytes));
        const R odd = bilinear(V::Shr16(a, 8), V::Shr16(b, 8), V::Shr16(c, 8), V::Shr16(e, 8));
        const R out = V::Or(even, V::Shl16(odd, 8));
        if constexpr (kDestAlpha) return out;
        else return V::Or(V::And(out, ColourBytes()), V::And(d, AlphaBytes()));
    }

    // Positions in -65536 <= u < width * 65536, likewise v (where valid is set): the integer
    // parts lie in -1 .. side - 1, and each neighbour outside the source is the destination
    // pixel.
    template <bool kDestAlpha>
    static R SmoothEdge(R d, R u, R v, R valid, const TSampleArgs& s)
    {
        const R minus1 = V::Set32(0xFFFFFFFFu);
        const R x = V::Sra32(u, 16), y = V::Sra32(v, 16);
        const R left = V::And(V::Gt32(x, minus1), valid);
        const R right = V::And(V::Gt32(V::Set32(static_cast<uint32_t>(s.width - 1)), x), valid);
        const R top = V::Gt32(y, minus1), bottom = V::Gt32(V::Set32(static_cast<uint32_t>(s.height - 1)), y);
        const R index = Index(u, v, Key(s));
        const R below = V::Add32(index, V::Set32(static_cast<uint32_t>(s.stride)));
        const R one = V::Set32(1u);
        const R a = V::GatherOr(d, s.pixels, index, V::And(left, top));
        const R b = V::GatherOr(d, s.pixels, V::Add32(index, one), V::And(right, top));
        const R c = V::GatherOr(d, s.pixels, below, V::And(left, bottom));
        const R e = V::GatherOr(d, s.pixels, V::Add32(below, one), V::And(right, bottom));
        return Mix<kDestAlpha>(d, a, b, c, e, u, v);
    }

    template <bool kDestAlpha>
    static void SmoothEdges(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& s)
    {
        const R stepU = Step(at.du), stepV = Step(at.dv), all = V::Set32(0xFFFFFFFFu);
        R u = Lanes(at.u, at.du), v = Lanes(at.v, at.dv);
        int i = 0;
        for (; i + kN <= count; i += kN) {
            V::Store(dest + i, SmoothEdge<kDestAlpha>(V::Load(dest + i), u, v, all, s));
            u = V::Add32(u, stepU);
            v = V::Add32(v, stepV);
        }
        Part(dest + i, count - i, u, v,
             [&](R d, R pu, R pv, R valid) { return SmoothEdge<kDestAlpha>(d, pu, pv, valid, s); });
    }

    // Positions whose four neighbours all lie inside: each neighbour pair of a row is one
    // 64-bit load.
    template <bool kDestAlpha>
    static void SmoothInner(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& s)
    {
        const R key = Key(s), stepU = Step(at.du), stepV = Step(at.dv);
        const R toBelow = V::Set32(static_cast<uint32_t>(s.stride));
        R u = Lanes(at.u, at.du), v = Lanes(at.v, at.dv);
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R index = Index(u, v, key);
            R a, b, c, e;
            V::GatherPairs(s.pixels, index, a, b);
            V::GatherPairs(s.pixels, V::Add32(index, toBelow), c, e);
            const R d = kDestAlpha ? V::Zero() : V::Load(dest + i);
            V::Store(dest + i, Mix<kDestAlpha>(d, a, b, c, e, u, v));
            u = V::Add32(u, stepU);
            v = V::Add32(v, stepV);
        }
        SmoothEdges<kDestAlpha>(dest + i, count - i, Advanced(at, i), s);
    }

    template <bool kDestAlpha>
    static void SmoothSpan(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& s)
    {
        constexpr int64_t kOne = 65536;
        const TSampleSpan inner = FindSampleSpan(at, count, 0, kOne * (s.width - 1), kOne * (s.height - 1));
        if (inner.first == inner.last) {
            SmoothEdges<kDestAlpha>(dest, count, at, s);
            return;
        }
        SmoothEdges<kDestAlpha>(dest, inner.first, at, s);
        SmoothInner<kDestAlpha>(dest + inner.first, inner.last - inner.first, Advanced(at, inner.first), s);
        SmoothEdges<kDestAlpha>(dest + inner.last, count - inner.last, Advanced(at, inner.last), s);
    }

    template <bool kSmooth, bool kDestAlpha>
    static void Row(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& s)
    {
        if (!s.pixels || s.stride < 0 || s.stride > kMaxIndexedSide || s.width > kMaxIndexedSide ||
            s.height > kMaxIndexedSide) {
            kSmooth ? scalar::SampleSmooth(dest, count, at, s) : scalar::SampleNearest(dest, count, at, s);
            return;
        }
        constexpr int64_t kOne = 65536;
        const TSampleSpan span = FindSampleSpan(at, count, kSmooth ? -kOne : 0, kOne * s.width, kOne * s.height);
        Outside<kSmooth, kDestAlpha>(dest, span.first);
        const int inside = span.last - span.first;
        if constexpr (kSmooth) SmoothSpan<kDestAlpha>(dest + span.first, inside, Advanced(at, span.first), s);
        else NearestSpan<kDestAlpha>(dest + span.first, inside, Advanced(at, span.first), s);
        Outside<kSmooth, kDestAlpha>(dest + span.last, count - span.last);
    }
};

template <class V>
TSampleKernels MakeSampleKernels()
{
    using S = TSamplers<V>;
    TSampleKernels k{};
    k.nearest = [](uint32_t* d, int n, const TSamplePosition& at, const TSampleArgs& a) {
        a.destHasAlpha ? S::template Row<false, true>(d, n, at, a) : S::template Row<false, false>(d, n, at, a);
    };
    k.smooth = [](uint32_t* d, int n, const TSamplePosition& at, const TSampleArgs& a) {
        a.destHasAlpha ? S::template Row<true, true>(d, n, at, a) : S::template Row<true, false>(d, n, at, a);
    };
    return k;
}

} // namespace glint::blend::simd
