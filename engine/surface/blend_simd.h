// The fast row loops, written once over a small set of vector operations V that the SSE2 and
// AVX2 files supply. A vector holds V::kPixels pixels; each half is widened to 16-bit lanes
// (blue, green, red, alpha per pixel), where every product of the formulas fits: each one is
// rearranged so that its terms stay non-negative and below 65536. Rows shorter than a vector,
// and the tail of every row, go through the scalar reference.
//
// WARNING: internal; only blend_sse2.cpp and blend_avx2.cpp include it, the latter inside its
// AVX2 target region, so every template here is compiled once per instruction set.
#pragma once

#include <cstdint>

#include "engine/surface/blend.h"

namespace glint::blend::simd {

// Runs each blend over whole vectors and must give the same bytes as the scalar rows. A loop loads
// source and destination, widens them with Lo and Hi, applies the formula to all four lanes of a
// pixel, packs the halves and then repairs what the formula got wrong for alpha or clear pixels
// with masks, since lanes cannot branch. The remaining pixels go to the scalar function of the
// same name. MakeKernels wraps the templates into a table, choosing kDestAlpha from the row's
// arguments, and runs the scalar tail itself for the modes built on Weighted.
template <class V>
struct TRows {
    using R = typename V::Reg;
    static constexpr int kN = V::kPixels;

    static R AlphaBytes() { return V::Set32(0xFF000000u); }
    static R ColourBytes() { return V::Set32(0x00FFFFFFu); }
    // Marks the fourth 16-bit lane of each widened pixel, where alpha sits, for use with Select.
    static R AlphaLanes() { return V::Set64(0xFFFF000000000000ull); }
    // Per pixel: all ones where the alpha byte is 0.
    static R AlphaZero(R pixels) { return V::Eq32(V::And(pixels, AlphaBytes()), V::Zero()); }
    // The colour bytes of a, the alpha bytes of b.
    static R KeepAlpha(R a, R b) { return V::Or(V::And(a, ColourBytes()), V::And(b, AlphaBytes())); }
    // d + ((s - d) * w >> 8) with 0 <= w <= 256, as (d * (256 - w) + s * w) >> 8.
    static R Lerp8(R d, R s, R w)
    {
        // Writing it this way avoids a negative s - d, and the sum is at most 255 * 256 = 65280.
        // For d = 100, s = 200, w = 255 it is (100 + 51000) >> 8 = 199, the same as the floored
        // scalar form.
        return V::Shr16(V::Add16(V::Mul16(d, V::Sub16(V::Set16(256), w)), V::Mul16(s, w)), 8);
    }

    template <bool kDestAlpha>
    static void NormalOpacity(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
    {
        const int o = args.opacity;
        // The two weights add up to 255, so the weighted sum plus the rounding 255 stays at or
        // below 65280.
        const R kO = V::Set16(o), kInv = V::Set16(255 - o), k255 = V::Set16(255);
        const R alphaO = V::Set32(static_cast<uint32_t>(o) << 24);
        int i = 0;
        // The test keeps loads and stores inside the row; a count below kN skips the loop and
        // leaves the whole row to the scalar call.
        for (; i + kN <= count; i += kN) {
            const R sv = V::Load(source + i), dv = V::Load(dest + i);
            auto half = [&](R s, R d) { return V::Shr16(V::Add16(V::Add16(V::Mul16(s, kO), V::Mul16(d, kInv)), k255), 8); };
            R out = V::Pack(half(V::Lo(sv), V::Lo(dv)), half(V::Hi(sv), V::Hi(dv)));
            if constexpr (kDestAlpha) {
                out = V::Or(V::And(out, ColourBytes()), alphaO);
                // The clear test reads dv, the pixel as loaded, because out already carries the
                // new alpha.
                out = V::Select(AlphaZero(dv), sv, out);
            } else {
                // The formula ran on the alpha lane too, so the destination's own alpha byte has
                // to be put back.
                out = KeepAlpha(out, dv);
            }
            V::Store(dest + i, out);
        }
        // The scalar row reads destHasAlpha from args itself, so kDestAlpha must agree with that
        // flag or the tail would follow another alpha rule.
        scalar::NormalOpacity(dest + i, source + i, count - i, args);
    }

    template <bool kDestAlpha>
    static void NormalAlpha(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
    {
        const R k255 = V::Set16(255), k1 = V::Set16(1), lanes = AlphaLanes();
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R sv = V::Load(source + i), dv = V::Load(dest + i);
            auto half = [&](R s, R d) {
                // Spreading alpha over all four lanes lets a single multiply weight every channel
                // of the pixel.
                const R a = V::Alpha16(s);
                R col = Lerp8(d, s, a);
                if constexpr (kDestAlpha) {
                    // This is computed in each lane but means something only in the alpha lane,
                    // where d is dA. The product is at most 255 * 256 = 65280, so it fits.
                    const R na = V::Add16(a, V::Shr16(V::Mul16(V::Sub16(k255, a), V::Add16(d, k1)), 8));
                    col = V::Select(lanes, na, col);
                }
                return col;
            };
            // No mask is needed for sA = 0: Lerp8 with weight 0 returns d, and the alpha rule
            // gives (255 * (dA + 1)) >> 8 = dA.
            R out = V::Pack(half(V::Lo(sv), V::Lo(dv)), half(V::Hi(sv), V::Hi(dv)));
            if constexpr (kDestAlpha) out = V::Select(AlphaZero(dv), sv, out);
            else out = V::Or(out, AlphaBytes());
            V::Store(dest + i, out);
        }
        scalar::NormalAlpha(dest + i, source + i, count - i, args);
    }

    template <bool kDestAlpha>
    static void NormalAlphaOpacity(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
    {
        const R kO = V::Set16(args.opacity), k255 = V::Set16(255), lanes = AlphaLanes();
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R sv = V::Load(source + i), dv = V::Load(dest + i);
            const R sl = V::Lo(sv), sh = V::Hi(sv), dl = V::Lo(dv), dh = V::Hi(dv);
            // The weights are computed outside the lambda because they are needed again below to
            // find the pixels where f is 0.
            const R fl = V::Shr16(V::Mul16(V::Alpha16(sl), kO), 8);
            const R fh = V::Shr16(V::Mul16(V::Alpha16(sh), kO), 8);
            auto half = [&](R s, R d, R f) {
                R col = Lerp8(d, s, f);
                if constexpr (kDestAlpha) {
                    // With f = 0 this is dA - (255 >> 8) = dA, so unweighted pixels come through
                    // unchanged.
                    const R na = V::Sub16(V::Add16(d, f), V::Shr16(V::Add16(V::Mul16(d, f), k255), 8));
                    col = V::Select(lanes, na, col);
                }
                return col;
            };
            R out = V::Pack(half(sl, dl, fl), half(sh, dh, fh));
            if constexpr (kDestAlpha) {
                // f = 0 leaves the pixel as the formula already does; elsewhere dA = 0 takes s.
                const R weighted = V::Pack(fl, fh);
                // AndNot inverts its first operand, so the mask reads as "f is not 0 and dA is 0".
                // The packed weight repeats f in all four bytes of a pixel, which lets one 32-bit
                // compare test it.
                out = V::Select(V::AndNot(V::Eq32(weighted, V::Zero()), AlphaZero(dv)), sv, out);
            } else {
                out = KeepAlpha(out, dv);
            }
            V::Store(dest + i, out);
        }
        scalar::NormalAlphaOpacity(dest + i, source + i, count - i, args);
    }

    // Modes 1 to 4: weight e = (sA * o) >> 8, transparent source pixels skipped, and on a
    // destination with alpha dA = e + ((255 - e) * dA >> 8).
    template <bool kDestAlpha, class Op>
    static void Weighted(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args, Op op)
    {
        // There is no scalar tail here, since this template does not know which scalar row matches
        // op. The caller must pass a multiple of kN as count and finish the row itself.
        const R kO = V::Set16(args.opacity), k255 = V::Set16(255), lanes = AlphaLanes();
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R sv = V::Load(source + i), dv = V::Load(dest + i);
            auto half = [&](R s, R d) {
                const R e = V::Shr16(V::Mul16(V::Alpha16(s), kO), 8);
                // The alpha lane of this result is meaningless; it is replaced just below or by
                // KeepAlpha after packing.
                R col = op(d, s, e);
                if constexpr (kDestAlpha) {
                    const R na = V::Add16(e, V::Shr16(V::Mul16(V::Sub16(k255, e), d), 8));
                    col = V::Select(lanes, na, col);
                }
                return col;
            };
            R out = V::Pack(half(V::Lo(sv), V::Lo(dv)), half(V::Hi(sv), V::Hi(dv)));
            if constexpr (!kDestAlpha) out = KeepAlpha(out, dv);
            // This has to come last, because it restores alpha as well as colour. Without it a
            // transparent source pixel would have e = 0 and turn dA = 255 into 254.
            out = V::Select(AlphaZero(sv), dv, out);
            V::Store(dest + i, out);
        }
    }

    static R ScreenOp(R d, R s, R e)
    {
        const R k255 = V::Set16(255);
        const R lifted = V::Shr16(V::Mul16(s, e), 8);
        // The larger factor pair is 255 * 256 = 65280, still within an unsigned lane.
        return V::Sub16(k255, V::Shr16(V::Mul16(V::Sub16(k255, lifted), V::Sub16(V::Set16(256), d)), 8));
    }
    static R OverlayOp(R d, R s, R e)
    {
        const R k255 = V::Set16(255);
        // Both branches of the scalar formula are computed for every lane, and the last line picks
        // one by d.
        const R kept = V::Shr16(V::Mul16(d, V::Sub16(k255, e)), 8);
        // (e * s * d) >> 15 as the high half of (e * s) * (2 * d).
        const R dark = V::Add16(kept, V::MulHi16(V::Mul16(e, s), V::Add16(d, d)));
        // For d below 128 this can exceed 255 and make the subtraction in the bright branch wrap,
        // but those lanes take the dark result. From d = 128 up it is at most (255 * 127) >> 7 =
        // 253.
        const R inverse = V::Shr16(V::Mul16(V::Sub16(k255, s), V::Sub16(k255, d)), 7);
        const R bright = V::Add16(kept, V::Shr16(V::Mul16(V::Sub16(k255, inverse), e), 8));
        return V::Select(V::Gt16(V::Set16(128), d), dark, bright);
    }
    static R LinearLightOp(R d, R s, R e)
    {
        // trunc((2s - 255) * e / 256) as the magnitude (|2s - 255| * e) >> 8 with the sign of
        // 2s - 255; the pack at the end clamps to 0..255.
        const R k255 = V::Set16(255);
        // Since 255 is odd, 2s - 255 is never 0, so the two cases split cleanly between s = 127
        // and s = 128.
        const R up = V::Gt16(s, V::Set16(127));
        const R twice = V::Add16(s, s);
        const R magnitude = V::Select(up, V::Sub16(twice, k255), V::Sub16(k255, twice));
        // Shifting the magnitude is what truncates toward zero: s = 100 and e = 200 give (55 *
        // 200) >> 8 = 42, so d falls by 42, where flooring the signed product would take 43.
        const R q = V::Shr16(V::Mul16(magnitude, e), 8);
        // The result may lie below 0 or above 255. It must stay a signed 16-bit value until Pack,
        // so no unsigned step may be put in between.
        return V::Select(up, V::Add16(d, q), V::Sub16(d, q));
    }

    // Addition without widening: (s * e) >> 8 is the high half of (s << 8) * e, so each 16-bit
    // lane of the packed pixels gives two channels, and the saturating byte add is the min.
    template <bool kDestAlpha>
    static void Addition(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
    {
        const R kO = V::Set32(args.opacity), k255 = V::Set32(255);
        // Selects the upper byte of each 16-bit lane, that is green and alpha, already in the
        // shifted position the multiply needs.
        const R highBytes = V::Set16(static_cast<int16_t>(0xFF00)), colourBytes = ColourBytes();
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R sv = V::Load(source + i), dv = V::Load(dest + i);
            // e = (sA * o) >> 8 in each 32-bit lane (the product fits the low 16 bits), then
            // copied into both 16-bit halves.
            const R e = V::Shr32(V::Mul16(V::Shr32(sv, 24), kO), 8);
            const R e16 = V::Or(e, V::Shl32(e, 16));
            // Blue and red are moved to the top of their lanes first. For a channel of 200 and e =
            // 128, (51200 * 128) >> 16 = 100, equal to (200 * 128) >> 8.
            const R low = V::MulHi16(V::Shl16(sv, 8), e16);
            const R high = V::MulHi16(V::And(sv, highBytes), e16);
            // The green products go back to their upper bytes, and the alpha byte is cleared so
            // that the saturating add leaves the destination's alpha alone.
            const R lifted = V::And(V::Or(low, V::Shl16(high, 8)), colourBytes);
            R out = V::AddSat8(dv, lifted);
            if constexpr (kDestAlpha) {
                const R dA = V::Shr32(dv, 24);
                // Both factors are below 256 with empty upper halves, so the 16-bit multiply
                // yields the full product in each 32-bit lane.
                const R na = V::Add32(e, V::Shr32(V::Mul16(V::Sub32(k255, e), dA), 8));
                out = V::Or(V::And(out, colourBytes), V::Shl32(na, 24));
                // Only the alpha rule needs this. Without destination alpha, sA = 0 already gives
                // a lifted value of 0 and the add changes nothing.
                out = V::Select(AlphaZero(sv), dv, out);
            }
            V::Store(dest + i, out);
        }
        scalar::Addition(dest + i, source + i, count - i, args);
    }

    template <bool kDestAlpha>
    static void MaxOpaque(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
    {
        const R kO = V::Set16(args.opacity), lanes = AlphaLanes();
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R sv = V::Load(source + i), dv = V::Load(dest + i);
            auto half = [&](R s, R d) {
                const R c = V::Shr16(V::Mul16(V::Alpha16(s), kO), 8);
                // Without destination alpha the source pixel is taken whole, its own alpha byte
                // included, as in the scalar row.
                const R taken = kDestAlpha ? V::Select(lanes, c, s) : s;
                // The compare is strict in favour of d, so equal alphas take the source. Both
                // sides repeat one value over the pixel, so its four lanes are chosen together.
                return V::Select(V::Gt16(V::Alpha16(d), c), d, taken);
            };
            V::Store(dest + i, V::Pack(half(V::Lo(sv), V::Lo(dv)), half(V::Hi(sv), V::Hi(dv))));
        }
        scalar::MaxOpaque(dest + i, source + i, count - i, args);
    }

    template <bool kDestAlpha>
    static void ColorOpacity(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args)
    {
        const int c = args.opacity;
        const R k255 = V::Set16(255), kC = V::Set16(c), kInv = V::Set16(255 - c), lanes = AlphaLanes();
        // Every pixel of the vector is the same colour, so the low half serves for both halves.
        const R colour = V::Lo(V::Set32(args.colour));
        // The colour's share and the rounding term do not change along the row and are added up
        // once, before the loop.
        const R added = V::Add16(V::Mul16(colour, kC), k255);
        // A clear destination pixel takes the colour with the opacity as its alpha, whatever alpha
        // args.colour carries.
        const R onClear = V::Set32((args.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(c) << 24));
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R dv = V::Load(dest + i);
            auto half = [&](R d) {
                R col = V::Shr16(V::Add16(V::Mul16(d, kInv), added), 8);
                // In the alpha lane this is max(dA, c), so painting never lowers the destination's
                // alpha.
                if constexpr (kDestAlpha) col = V::Select(lanes, V::Max16(d, kC), col);
                return col;
            };
            R out = V::Pack(half(V::Lo(dv)), half(V::Hi(dv)));
            if constexpr (kDestAlpha) out = V::Select(AlphaZero(dv), onClear, out);
            else out = KeepAlpha(out, dv);
            V::Store(dest + i, out);
        }
        // The mask is passed on without an offset because the scalar row does not read it.
        scalar::ColorOpacity(dest + i, mask, count - i, args);
    }

    template <bool kDestAlpha>
    static void ColorMask(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args)
    {
        const R k255 = V::Set16(255), lanes = AlphaLanes();
        const R colourV = V::Set32(args.colour);
        const R colour = V::Lo(colourV);
        const R colourRgb = V::Set32(args.colour & 0x00FFFFFFu);
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R mv = V::Load(mask + i), dv = V::Load(dest + i);
            auto half = [&](R m, R d) {
                const R a = V::Alpha16(m);
                // Weight 0 returns d and the alpha rule returns dA, so pixels outside the mask
                // need no selection.
                R col = Lerp8(d, colour, a);
                if constexpr (kDestAlpha) {
                    const R na = V::Add16(V::Shr16(V::Mul16(V::Sub16(k255, d), a), 8), d);
                    col = V::Select(lanes, na, col);
                }
                return col;
            };
            R out = V::Pack(half(V::Lo(mv), V::Lo(dv)), half(V::Hi(mv), V::Hi(dv)));
            const R maskAlpha = V::And(mv, AlphaBytes());
            if constexpr (kDestAlpha) {
                // True where the destination is clear and the mask is not; without the first
                // condition, clear pixels outside the mask would pick up the colour bytes.
                const R clear = V::AndNot(V::Eq32(maskAlpha, V::Zero()), AlphaZero(dv));
                out = V::Select(clear, V::Or(colourRgb, maskAlpha), out);
            }
            // This follows the clear case so that full coverage wins there too and stores the
            // colour with its own alpha. It also replaces the weighted result, which would be one
            // short of the colour.
            out = V::Select(V::Eq32(maskAlpha, AlphaBytes()), colourV, out);
            // Done after the selection, because colourV may bring in an alpha byte below 255.
            if constexpr (!kDestAlpha) out = V::Or(out, AlphaBytes());
            V::Store(dest + i, out);
        }
        scalar::ColorMask(dest + i, mask + i, count - i, args);
    }

    template <bool kDestAlpha>
    static void ColorMaskOpacity(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args)
    {
        const R k255 = V::Set16(255), kC = V::Set16(args.opacity), lanes = AlphaLanes();
        const R colour = V::Lo(V::Set32(args.colour));
        const R colourRgb = V::Set32(args.colour & 0x00FFFFFFu);
        int i = 0;
        for (; i + kN <= count; i += kN) {
            const R mv = V::Load(mask + i), dv = V::Load(dest + i);
            const R fl = V::Shr16(V::Mul16(V::Alpha16(V::Lo(mv)), kC), 8);
            const R fh = V::Shr16(V::Mul16(V::Alpha16(V::Hi(mv)), kC), 8);
            auto half = [&](R d, R f) {
                R col = Lerp8(d, colour, f);
                if constexpr (kDestAlpha) {
                    // With f = 0 this is dA, so an unweighted pixel keeps both colour and alpha
                    // without a mask.
                    const R na = V::Add16(V::Shr16(V::Mul16(V::Sub16(k255, d), f), 8), d);
                    col = V::Select(lanes, na, col);
                }
                return col;
            };
            R out = V::Pack(half(V::Lo(dv), fl), half(V::Hi(dv), fh));
            if constexpr (kDestAlpha) {
                const R weighted = V::Pack(fl, fh);
                const R clear = V::AndNot(V::Eq32(weighted, V::Zero()), AlphaZero(dv));
                // The packed weight holds f in every byte; masking it to the alpha byte gives the
                // new alpha directly, as WithAlpha(colour, f) does in the scalar row.
                out = V::Select(clear, V::Or(colourRgb, V::And(weighted, AlphaBytes())), out);
            } else {
                out = KeepAlpha(out, dv);
            }
            V::Store(dest + i, out);
        }
        scalar::ColorMaskOpacity(dest + i, mask + i, count - i, args);
    }
};

// One row function per kernel: the destination's alpha flag picks the instance once per row.
template <class V>
TRowKernels MakeKernels()
{
    using Rw = TRows<V>;
    // The lambdas below capture nothing, so each can convert to a plain function pointer. Fields
    // are set by name, independent of their order.
    TRowKernels k{};
    k.normalOpacity = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template NormalOpacity<true>(d, s, n, a) : Rw::template NormalOpacity<false>(d, s, n, a);
    };
    k.normalAlpha = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template NormalAlpha<true>(d, s, n, a) : Rw::template NormalAlpha<false>(d, s, n, a);
    };
    k.normalAlphaOpacity = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template NormalAlphaOpacity<true>(d, s, n, a)
                       : Rw::template NormalAlphaOpacity<false>(d, s, n, a);
    };
    k.screen = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        // Rounds down to whole vectors, as Weighted requires: n = 10 with four pixels per vector
        // gives 8, and the scalar row does the last 2.
        const int done = n - n % Rw::kN;
        a.destHasAlpha ? Rw::template Weighted<true>(d, s, done, a, Rw::ScreenOp)
                       : Rw::template Weighted<false>(d, s, done, a, Rw::ScreenOp);
        scalar::Screen(d + done, s + done, n - done, a);
    };
    // The operation given to Weighted and the scalar row after it must be the same mode, or the
    // last pixels of a row would be blended differently.
    k.overlay = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        const int done = n - n % Rw::kN;
        a.destHasAlpha ? Rw::template Weighted<true>(d, s, done, a, Rw::OverlayOp)
                       : Rw::template Weighted<false>(d, s, done, a, Rw::OverlayOp);
        scalar::Overlay(d + done, s + done, n - done, a);
    };
    k.linearLight = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        const int done = n - n % Rw::kN;
        a.destHasAlpha ? Rw::template Weighted<true>(d, s, done, a, Rw::LinearLightOp)
                       : Rw::template Weighted<false>(d, s, done, a, Rw::LinearLightOp);
        scalar::LinearLight(d + done, s + done, n - done, a);
    };
    // Addition has its own loop and tail, so it gets the full count, unlike the three modes above.
    k.addition = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template Addition<true>(d, s, n, a) : Rw::template Addition<false>(d, s, n, a);
    };
    k.maxOpaque = [](uint32_t* d, const uint32_t* s, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template MaxOpaque<true>(d, s, n, a) : Rw::template MaxOpaque<false>(d, s, n, a);
    };
    k.colorOpacity = [](uint32_t* d, const uint32_t* m, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template ColorOpacity<true>(d, m, n, a) : Rw::template ColorOpacity<false>(d, m, n, a);
    };
    k.colorMask = [](uint32_t* d, const uint32_t* m, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template ColorMask<true>(d, m, n, a) : Rw::template ColorMask<false>(d, m, n, a);
    };
    k.colorMaskOpacity = [](uint32_t* d, const uint32_t* m, int n, const TRowArgs& a) {
        a.destHasAlpha ? Rw::template ColorMaskOpacity<true>(d, m, n, a)
                       : Rw::template ColorMaskOpacity<false>(d, m, n, a);
    };
    return k;
}

} // namespace glint::blend::simd
