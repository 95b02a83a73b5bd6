// Decoders of the picture files that image resources load: PNG through libpng and JPEG through
// libjpeg, each from a whole file in memory into a new surface. Broken, truncated or oversized
// files fail with a reason and never end the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/foundation/object.h"
#include "engine/surface/image_limits.h"
#include "engine/surface/surface.h"

namespace glint {

// Each decoder checks the picture's size from the file's header before anything is allocated
// for its pixels: each side against kMaxImageSide, the pixels against maxPixels (at most
// kMaxImagePixels, smaller where a caller asks).

// An 8-bit or 16-bit RGB or RGBA PNG (16 bits are cut to 8): blue, green and red of each pixel,
// alpha from the alpha channel with has-alpha set, or 255 without one. Palette and grey PNGs are
// refused, and single-colour transparency (tRNS) is ignored, so such a picture stays opaque.
// Nothing, with the reason in error, when the file does not decode.
[[nodiscard]] Ref<TSurface> DecodeColourPng(std::span<const std::byte> file, std::string& error,
                                            int64_t maxPixels = kMaxImagePixels);

// A colour JPEG (YCbCr or RGB, three components) as blue, green, red and alpha 255, has-alpha
// off. Grey and CMYK JPEGs are refused; so is a file that libjpeg reports as corrupt, even where
// it could go on with made-up data.
[[nodiscard]] Ref<TSurface> DecodeJpeg(std::span<const std::byte> file, std::string& error,
                                       int64_t maxPixels = kMaxImagePixels);

// The grey values of a greyscale PNG (any bit depth, expanded or cut to 8 bits) written into the
// alpha byte of each pixel of the surface, from the picture's top-left corner. The PNG must be
// at least as wide and as high as the surface; otherwise, or when it does not decode, false
// with the reason in error, and the surface is unchanged.
[[nodiscard]] bool ApplyGreyPngAlpha(std::span<const std::byte> file, ISurface& surface, std::string& error,
                                     int64_t maxPixels = kMaxImagePixels);

} // namespace glint
