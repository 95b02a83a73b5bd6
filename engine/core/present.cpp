#include "engine/core/present.h"

#include <bit>
#include <cstring>

namespace glint {
namespace {

constexpr bool IsStandardOrder(const TPixelFormat& format) noexcept
{
    return format.red.shift == 16 && format.green.shift == 8 && format.blue.shift == 0;
}

// The channels at the format's shifts, not narrowed. NOTE: a shift beyond 24 drops the
// channel's high bits; unsigned, so that is defined.
inline uint32_t Compose(uint32_t pixel, const TPixelFormat& format) noexcept
{
    const uint32_t r = (pixel >> 16) & 0xFFu;
    const uint32_t g = (pixel >> 8) & 0xFFu;
    const uint32_t b = pixel & 0xFFu;
    return (r << (format.red.shift & 31u)) | (g << (format.green.shift & 31u)) | (b << (format.blue.shift & 31u));
}

// A channel value 0..255 cut to the channel's bits; a channel of 8 bits or more keeps all 8.
inline uint32_t Narrow(uint32_t value, const TChannelFormat& channel) noexcept
{
    const unsigned drop = channel.bits >= 8 ? 0u : 8u - channel.bits;
    return (value >> drop) << (channel.shift & 31u);
}

inline uint32_t ComposeNarrowed(uint32_t pixel, const TPixelFormat& format) noexcept
{
    return Narrow((pixel >> 16) & 0xFFu, format.red) | Narrow((pixel >> 8) & 0xFFu, format.green) |
           Narrow(pixel & 0xFFu, format.blue);
}

template <class Row>
void ForEachRow(const uint32_t* source, std::ptrdiff_t sourceStride, int height, void* dest,
                std::ptrdiff_t destPitch, Row row) noexcept
{
    const auto* from = reinterpret_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(dest);
    for (int y = 0; y < height; ++y) {
        row(reinterpret_cast<const uint32_t*>(from), to);
        from += sourceStride;
        to += destPitch;
    }
}

} // namespace

TChannelFormat ChannelFromMask(uint32_t mask) noexcept
{
    if (mask == 0) return {};
    const int low = std::countr_zero(mask);
    const int high = 31 - std::countl_zero(mask);
    return {mask, static_cast<uint8_t>(low), static_cast<uint8_t>(high - low + 1)};
}

TPixelFormat PixelFormatFromMasks(uint32_t red, uint32_t green, uint32_t blue) noexcept
{
    return {ChannelFromMask(red), ChannelFromMask(green), ChannelFromMask(blue)};
}

TPixelFormat PresentPixelFormat() noexcept { return PixelFormatFromMasks(0xFF0000u, 0x00FF00u, 0x0000FFu); }

uint32_t ColorToFormat(uint32_t rgb, const TPixelFormat& format) noexcept { return ComposeNarrowed(rgb, format); }

bool ConvertToDisplay(const uint32_t* source, std::ptrdiff_t sourceStride, int width, int height, void* dest,
                      std::ptrdiff_t destPitch, int depth, const TPixelFormat& format) noexcept
{
    if (!source || !dest || width <= 0 || height <= 0) return false;
    const auto count = static_cast<std::size_t>(width);
    switch (depth) {
    case 32:
        if (IsStandardOrder(format)) {
            ForEachRow(source, sourceStride, height, dest, destPitch,
                       [count](const uint32_t* from, unsigned char* to) { std::memcpy(to, from, count * 4); });
        } else {
            ForEachRow(source, sourceStride, height, dest, destPitch,
                       [count, &format](const uint32_t* from, unsigned char* to) {
                           for (std::size_t x = 0; x < count; ++x) {
                               const uint32_t pixel = Compose(from[x], format);
                               std::memcpy(to + x * 4, &pixel, 4);
                           }
                       });
        }
        return true;
    case 24: {
        const bool standard = IsStandardOrder(format);
        ForEachRow(source, sourceStride, height, dest, destPitch,
                   [count, standard, &format](const uint32_t* from, unsigned char* to) {
                       for (std::size_t x = 0; x < count; ++x) {
                           const uint32_t pixel = standard ? from[x] : Compose(from[x], format);
                           to[x * 3] = static_cast<unsigned char>(pixel);
                           to[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
                           to[x * 3 + 2] = static_cast<unsigned char>(pixel >> 16);
                       }
                   });
        return true;
    }
    case 16:
        ForEachRow(source, sourceStride, height, dest, destPitch,
                   [count, &format](const uint32_t* from, unsigned char* to) {
                       for (std::size_t x = 0; x < count; ++x) {
                           const auto pixel = static_cast<uint16_t>(ComposeNarrowed(from[x], format));
                           std::memcpy(to + x * 2, &pixel, 2);
                       }
                   });
        return true;
    default:
        return false;
    }
}

} // namespace glint
