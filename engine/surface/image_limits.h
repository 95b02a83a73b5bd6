// The one pair of size limits for pictures. Surfaces refuse larger sizes, decoders refuse larger
// pictures from the file's header before they allocate anything, and whatever sizes a surface
// from data keeps within them. Larger sizes come only from broken or hostile data: a small,
// well-compressed file could otherwise demand gigabytes.
#pragma once

#include <cstdint>

namespace glint {

// Pixels per side, and pixels in all: 2^25 pixels are 128 MB of 32-bit pixels, many screens'
// worth of a 2-D game's largest sheet.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 25;

// Whether a picture of that size is within both limits (negative sides are not).
constexpr bool WithinImageLimits(int64_t width, int64_t height)
{
    return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

} // namespace glint
