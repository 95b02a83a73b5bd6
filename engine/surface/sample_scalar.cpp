// The reference sampling rows: one pixel at a time with 64-bit positions, each neighbour
// checked against the source, as the sampling rules are written.
#include <algorithm>

#include "engine/surface/sample.h"

namespace glint::blend {
namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr int64_t kOne = 65536;

constexpr int Channel(uint32_t pixel, int shift) noexcept { return static_cast<int>((pixel >> shift) & 0xFFu); }

bool Inside(const TSampleArgs& s, int64_t x, int64_t y) noexcept
{
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

// The shift rounds down, so u = -1 gives x = -1 and is rejected, where a division would round it
// into column 0.
uint32_t Nearest(const TSampleArgs& s, uint32_t d, int64_t u, int64_t v) noexcept
{
    const int64_t x = u >> 16, y = v >> 16;
    const uint32_t out = Inside(s, x, y) ? s.rows[y][x] : d & ~kAlphaMask;
    return s.destHasAlpha ? out : out | kAlphaMask;
}

uint32_t Smooth(const TSampleArgs& s, uint32_t d, int64_t u, int64_t v) noexcept
{
    const int64_t x = u >> 16, y = v >> 16;
    // From -65536 up to 0 the left or upper neighbours are missing but the others may still lie
    // inside, so that band is mixed rather than skipped.
    if (u < -kOne || v < -kOne || x >= s.width || y >= s.height) return s.destHasAlpha ? d & ~kAlphaMask : d;
    // A neighbour outside the source is replaced by the old destination pixel, which fades the
    // picture's border into what was there.
    const uint32_t p00 = Inside(s, x, y) ? s.rows[y][x] : d;
    const uint32_t p10 = Inside(s, x + 1, y) ? s.rows[y][x + 1] : d;
    const uint32_t p01 = Inside(s, x, y + 1) ? s.rows[y + 1][x] : d;
    const uint32_t p11 = Inside(s, x + 1, y + 1) ? s.rows[y + 1][x + 1] : d;
    // The low 16 bits are right for negative positions too: u = -16384 has x = -1 and fraction
    // 49152, three quarters of the way to column 0.
    const int fx = static_cast<int>(u & 0xFFFF), fy = static_cast<int>(v & 0xFFFF);
    uint32_t out = s.destHasAlpha ? 0 : d & kAlphaMask;
    const int channels = s.destHasAlpha ? 32 : 24;
    for (int shift = 0; shift < channels; shift += 8) {
        const int a = Channel(p00, shift), b = Channel(p10, shift);
        const int c = Channel(p01, shift), e = Channel(p11, shift);
        // The fraction stays below 65536, so each mix lies between its two inputs and cannot spill
        // into the next channel. From 13 to 10 at 32768 the product is -98304, shifted to -2,
        // which gives 11.
        const int top = a + ((fx * (b - a)) >> 16);
        const int bottom = c + ((fx * (e - c)) >> 16);
        out |= static_cast<uint32_t>(top + (((bottom - top) * fy) >> 16)) << shift;
    }
    return out;
}

template <uint32_t (*kSample)(const TSampleArgs&, uint32_t, int64_t, int64_t) noexcept>
void SampleRow(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& args)
{
    int64_t u = at.u, v = at.v;
    for (int i = 0; i < count; ++i) {
        dest[i] = kSample(args, dest[i], u, v);
        u += at.du;
        v += at.dv;
    }
}

// floor(a / b) for b > 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) noexcept { return a / b - (a % b < 0 ? 1 : 0); }

// Narrows [first, last) to the i with lowest <= p + i * step < end.
void Narrow(int64_t p, int64_t step, int64_t lowest, int64_t end, int64_t& first, int64_t& last) noexcept
{
    if (step == 0) {
        if (p < lowest || p >= end) last = first;
        return;
    }
    // With p = -100000, step = 65536, lowest = 0 and end = 196608 this gives [2, 5): i = 1 is
    // still at -34464, i = 2 reaches 31072, and i = 5 is past the end.
    if (step > 0) {
        first = std::max(first, -FloorDiv(p - lowest, step));
        last = std::min(last, -FloorDiv(p - end, step));
    } else {
        // A falling position meets the upper bound first, so end sets first and lowest sets last.
        first = std::max(first, FloorDiv(p - end, -step) + 1);
        last = std::min(last, FloorDiv(p - lowest, -step) + 1);
    }
}

} // namespace

TSampleSpan FindSampleSpan(const TSamplePosition& at, int count, int64_t lowest, int64_t endU, int64_t endV) noexcept
{
    // The bounds stay in 64 bits until both axes are applied, as a tiny step can put one far
    // outside int; a non-empty result lies within 0..count and casts without loss.
    int64_t first = 0, last = count;
    Narrow(at.u, at.du, lowest, endU, first, last);
    Narrow(at.v, at.dv, lowest, endV, first, last);
    // Crossed bounds become 0, 0, so a caller that splits the row at the span treats all of it as
    // the part after.
    if (first >= last) return {};
    return {static_cast<int>(first), static_cast<int>(last)};
}

namespace scalar {

void SampleNearest(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& args)
{
    SampleRow<Nearest>(dest, count, at, args);
}

void SampleSmooth(uint32_t* dest, int count, const TSamplePosition& at, const TSampleArgs& args)
{
    SampleRow<Smooth>(dest, count, at, args);
}

const TSampleKernels& SampleTable() noexcept
{
    static constexpr TSampleKernels kTable{SampleNearest, SampleSmooth};
    return kTable;
}

} // namespace scalar
} // namespace glint::blend
