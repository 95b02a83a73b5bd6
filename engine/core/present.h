// The conversion of the 32-bit back buffer (0xAARRGGBB) into the display's pixel format, by
// the display's channel masks: 32-bit rows copied or recomposed, 24-bit packed pixels, and
// 16-bit pixels with each channel narrowed to its bit count. Pure functions over pixel rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/engine_iface.h"

namespace glint {

// A mask's lowest set bit as the shift and (highest - lowest + 1) as the bit count; all 0
// for an empty mask.
TChannelFormat ChannelFromMask(uint32_t mask) noexcept;
TPixelFormat PixelFormatFromMasks(uint32_t red, uint32_t green, uint32_t blue) noexcept;

// What every platform presents: 32 bits per pixel, 0x00RRGGBB.
inline constexpr int kPresentDepth = 32;
TPixelFormat PresentPixelFormat() noexcept;

// 0x00RRGGBB with each channel narrowed to the format's bit count and moved to its shift.
uint32_t ColorToFormat(uint32_t rgb, const TPixelFormat& format) noexcept;

// width x height pixels from source rows (sourceStride bytes apart) into destination rows
// (destPitch bytes apart) of the given depth. False, and nothing written, for a depth other
// than 16, 24 or 32 or without pixels to convert.
bool ConvertToDisplay(const uint32_t* source, std::ptrdiff_t sourceStride, int width, int height, void* dest,
                      std::ptrdiff_t destPitch, int depth, const TPixelFormat& format) noexcept;

} // namespace glint
