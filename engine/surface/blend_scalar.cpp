// The reference rows: each pixel computed exactly as the blend formulas are written, with
// signed differences floored by an arithmetic shift (well defined since C++20).
#include <algorithm>

#include "engine/surface/blend.h"

namespace glint::blend::scalar {
namespace {

// Blends a row of 32-bit pixels in place, one pixel at a time. Each row function works out a
// weight, sends the three colour bytes through MixColour and then settles the alpha byte by its
// own rule, while the four weighted modes share WeightedRow for all but their colour formula. The
// vector rows hand their leftover pixels to these functions, so a change of rounding here must be
// made there too, or the end of a row will differ from its start.
constexpr uint32_t kAlphaMask = 0xFF000000u;

constexpr int Channel(uint32_t pixel, int shift) noexcept { return static_cast<int>((pixel >> shift) & 0xFFu); }
constexpr int Alpha(uint32_t pixel) noexcept { return static_cast<int>(pixel >> 24); }

constexpr uint32_t WithAlpha(uint32_t pixel, int alpha) noexcept
{
    return (pixel & ~kAlphaMask) | (static_cast<uint32_t>(alpha) << 24);
}

// Applies op(d, s) to blue, green and red; the alpha byte is d's.
template <class Op>
uint32_t MixColour(uint32_t d, uint32_t s, Op op) noexcept
{
    // The results of op are OR-ed in without a mask, so op must return 0 to 255; anything else
    // would spill into the neighbouring channels.
    uint32_t out = d & kAlphaMask;
    for (int shift = 0; shift < 24; shift += 8) {
        const int value = op(Channel(d, shift), Channel(s, shift));
        out |= static_cast<uint32_t>(value) << shift;
    }
    return out;
}

// Modes 1 to 4 share the weight, the skip of transparent source pixels and the alpha rule.
template <class Op>
void WeightedRow(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args, Op op)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        const int sA = Alpha(s);
        // The test is on sA and not on e. With sA = 1 and opacity 255, e is 0, yet the pixel still
        // goes through the alpha rule, where dA = 255 becomes (255 * 255) >> 8 = 254. The vector
        // loop selects on the same condition.
        if (sA == 0) continue;
        const uint32_t d = dest[i];
        // Shifting by 8 instead of dividing by 255 rounds down: sA = 255 with opacity 255 gives e
        // = 254.
        const int e = (sA * args.opacity) >> 8;
        uint32_t out = MixColour(d, s, [&](int dc, int sc) { return op(dc, sc, e); });
        if (args.destHasAlpha) {
            const int dA = Alpha(d);
            out = WithAlpha(out, e + (((255 - e) * dA) >> 8));
        }
        dest[i] = out;
    }
}

} // namespace

void NormalOpacity(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    const int o = args.opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = dest[i];
        const uint32_t s = source[i];
        if (args.destHasAlpha && Alpha(d) == 0) {
            dest[i] = s;
            continue;
        }
        // The added 255 makes both ends exact despite the shift: with o = 255 and sc = 200, (51000
        // + 255) >> 8 = 200, and with o = 0 the result is dc.
        uint32_t out = MixColour(d, s, [o](int dc, int sc) { return (sc * o + dc * (255 - o) + 255) >> 8; });
        if (args.destHasAlpha) out = WithAlpha(out, o);
        dest[i] = out;
    }
}

void NormalAlpha(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    for (int i = 0; i < count; ++i) {
        uint32_t d = dest[i];
        const uint32_t s = source[i];
        const int sA = Alpha(s);
        if (args.destHasAlpha && Alpha(d) == 0) {
            d = s;
        } else if (sA > 0) {
            const int dA = Alpha(d);
            // The shift floors, so sA = 255 with dc = 100 and sc = 200 gives 100 + (25500 >> 8) =
            // 199, one short of the source.
            d = MixColour(d, s, [sA](int dc, int sc) { return dc + (((sc - dc) * sA) >> 8); });
            // Using dA + 1 keeps an opaque destination opaque: for sA = 100 and dA = 255 it is 100
            // + ((155 * 256) >> 8) = 255.
            d = WithAlpha(d, sA + (((255 - sA) * (dA + 1)) >> 8));
        }
        // This also covers pixels with sA = 0, whose colour is left alone.
        if (!args.destHasAlpha) d |= kAlphaMask;
        dest[i] = d;
    }
}

void NormalAlphaOpacity(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        const int f = (Alpha(s) * args.opacity) >> 8;
        // This comes before the test for a clear destination, so a source without weight leaves a
        // clear pixel clear.
        if (f == 0) continue;
        const uint32_t d = dest[i];
        const int dA = Alpha(d);
        if (args.destHasAlpha && dA == 0) {
            dest[i] = s;
            continue;
        }
        uint32_t out = MixColour(d, s, [f](int dc, int sc) { return dc + (((sc - dc) * f) >> 8); });
        // Rounding the product up keeps dA = 255 at 255, since (255 * f + 255) >> 8 is exactly f.
        if (args.destHasAlpha) out = WithAlpha(out, dA + f - ((dA * f + 255) >> 8));
        dest[i] = out;
    }
}

void Screen(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    // The factor 256 - d makes a black source neutral: for d = 100 it is 255 - ((255 * 156) >> 8)
    // = 100, where 255 - d would give 101.
    WeightedRow(dest, source, count, args,
                [](int d, int s, int e) { return 255 - (((255 - ((s * e) >> 8)) * (256 - d)) >> 8); });
}

void Overlay(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    WeightedRow(dest, source, count, args, [](int d, int s, int e) {
        const int h = 255 - e;
        // The shift by 15 joins the doubling of s * d with two divisions by 256. For d = 100, s =
        // 200, e = 128 the sum is 49 + 78 = 127.
        if (d < 128) return ((d * h) >> 8) + ((e * s * d) >> 15);
        return ((d * h) >> 8) + (((255 - (((255 - s) * (255 - d)) >> 7)) * e) >> 8);
    });
}

// A shift would floor instead: s = 0 with e = 1 gives -255 / 256 = 0, but -255 >> 8 is -1.
void LinearLight(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    // Integer division truncates toward zero, as the rule asks.
    WeightedRow(dest, source, count, args,
                [](int d, int s, int e) { return std::clamp(d + (2 * s - 255) * e / 256, 0, 255); });
}

void Addition(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    WeightedRow(dest, source, count, args, [](int d, int s, int e) { return std::min(d + ((s * e) >> 8), 255); });
}

void MaxOpaque(uint32_t* dest, const uint32_t* source, int count, const TRowArgs& args)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        const int c = (Alpha(s) * args.opacity) >> 8;
        // On a tie the source pixel wins.
        if (c < Alpha(dest[i])) continue;
        dest[i] = args.destHasAlpha ? WithAlpha(s, c) : s;
    }
}

// The mask parameter is there only so that the signature fits the table.
void ColorOpacity(uint32_t* dest, const uint32_t* /*mask*/, int count, const TRowArgs& args)
{
    const int c = args.opacity;
    const uint32_t colour = args.colour;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = dest[i];
        const int dA = Alpha(d);
        if (args.destHasAlpha && dA == 0) {
            dest[i] = WithAlpha(colour, c);
            continue;
        }
        uint32_t out = MixColour(d, colour, [c](int dc, int cc) { return (dc * (255 - c) + cc * c + 255) >> 8; });
        if (args.destHasAlpha) out = WithAlpha(out, std::max(dA, c));
        dest[i] = out;
    }
}

void ColorMask(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args)
{
    const uint32_t colour = args.colour;
    for (int i = 0; i < count; ++i) {
        const int mA = Alpha(mask[i]);
        uint32_t d = dest[i];
        // Full coverage needs its own case because the weighted formula stops one short of the
        // colour; here the alpha byte comes from the colour as well.
        if (mA == 255) {
            d = colour;
        } else if (mA != 0) {
            const int dA = Alpha(d);
            if (args.destHasAlpha && dA == 0) {
                d = WithAlpha(colour, mA);
            } else {
                d = MixColour(d, colour, [mA](int dc, int cc) { return dc + (((cc - dc) * mA) >> 8); });
                d = WithAlpha(d, (((255 - dA) * mA) >> 8) + dA);
            }
        }
        // Unlike ColorMaskOpacity, which leaves the alpha byte alone on such destinations, this
        // sets it even where the mask is 0.
        if (!args.destHasAlpha) d |= kAlphaMask;
        dest[i] = d;
    }
}

void ColorMaskOpacity(uint32_t* dest, const uint32_t* mask, int count, const TRowArgs& args)
{
    const uint32_t colour = args.colour;
    for (int i = 0; i < count; ++i) {
        const int f = (Alpha(mask[i]) * args.opacity) >> 8;
        if (f == 0) continue;
        const uint32_t d = dest[i];
        const int dA = Alpha(d);
        if (args.destHasAlpha && dA == 0) {
            dest[i] = WithAlpha(colour, f);
            continue;
        }
        uint32_t out = MixColour(d, colour, [f](int dc, int cc) { return dc + (((cc - dc) * f) >> 8); });
        if (args.destHasAlpha) out = WithAlpha(out, (((255 - dA) * f) >> 8) + dA);
        dest[i] = out;
    }
}

const TRowKernels& Kernels() noexcept
{
    // The entries are positional and must follow the field order of TRowKernels; two swapped rows
    // would still compile.
    static constexpr TRowKernels kTable{NormalOpacity, NormalAlpha, NormalAlphaOpacity, Screen,   Overlay,
                                       LinearLight,   Addition,    MaxOpaque,          ColorOpacity, ColorMask,
                                       ColorMaskOpacity};
    return kTable;
}

} // namespace glint::blend::scalar
