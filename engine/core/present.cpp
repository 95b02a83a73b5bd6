#include "engine/core/present.h"

#include <bit>
#include <cstring>

namespace glint {
namespace {

constexpr bool IsStandardOrder(const TPixelFormat& format) noexcept
{
    return format.red.shift == 16 && format.green.shift == 8 && format.blue.shift == 0;
}

// The format as plain shift counts, copied out of the format so that writing converted
// pixels (through a byte pointer, which may alias anything) does not make the compiler read
// the format again for every pixel. NOTE: a shift beyond 24 drops the channel's high bits;
// unsigned, so that is defined.
struct TShifts {
    unsigned redDrop, redShift, greenDrop, greenShift, blueDrop, blueShift;

    // Narrowed: a channel of 8 bits or more keeps all 8.
    static TShifts Narrowing(const TPixelFormat& format) noexcept
    {
        return {Drop(format.red), format.red.shift & 31u, Drop(format.green), format.green.shift & 31u,
                Drop(format.blue), format.blue.shift & 31u};
    }
    static TShifts Whole(const TPixelFormat& format) noexcept
    {
        return {0, format.red.shift & 31u, 0, format.green.shift & 31u, 0, format.blue.shift & 31u};
    }
    static unsigned Drop(const TChannelFormat& channel) noexcept { return channel.bits >= 8 ? 0u : 8u - channel.bits; }

    uint32_t Compose(uint32_t pixel) const noexcept
    {
        return ((((pixel >> 16) & 0xFFu) >> redDrop) << redShift) |
               ((((pixel >> 8) & 0xFFu) >> greenDrop) << greenShift) | (((pixel & 0xFFu) >> blueDrop) << blueShift);
    }
};

// Every row of pixels composed one by one and stored in their low bytesPerPixel bytes, in
// memory order (the display's own byte order).
template <std::size_t bytesPerPixel, class Composer>
void ConvertRows(const uint32_t* source, std::ptrdiff_t sourceStride, std::size_t width, int height,
                 unsigned char* dest, std::ptrdiff_t destPitch, Composer compose) noexcept
{
    const auto* from = reinterpret_cast<const unsigned char*>(source);
    for (int y = 0; y < height; ++y) {
        const auto* __restrict row = reinterpret_cast<const uint32_t*>(from);
        unsigned char* __restrict to = dest;
        for (std::size_t x = 0; x < width; ++x) {
            const uint32_t pixel = compose(row[x]);
            std::memcpy(to + x * bytesPerPixel, &pixel, bytesPerPixel);
        }
        from += sourceStride;
        dest += destPitch;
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

uint32_t ColorToFormat(uint32_t rgb, const TPixelFormat& format) noexcept
{
    return TShifts::Narrowing(format).Compose(rgb);
}

bool ConvertToDisplay(const uint32_t* source, std::ptrdiff_t sourceStride, int width, int height, void* dest,
                      std::ptrdiff_t destPitch, int depth, const TPixelFormat& format) noexcept
{
    if (!source || !dest || width <= 0 || height <= 0) return false;
    const auto count = static_cast<std::size_t>(width);
    auto* to = static_cast<unsigned char*>(dest);
    const auto same = [](uint32_t pixel) { return pixel; };
    const auto whole = [shifts = TShifts::Whole(format)](uint32_t pixel) { return shifts.Compose(pixel); };
    const auto narrowed = [shifts = TShifts::Narrowing(format)](uint32_t pixel) { return shifts.Compose(pixel); };
    switch (depth) {
    case 32:
        if (IsStandardOrder(format)) {
            const auto* from = reinterpret_cast<const unsigned char*>(source);
            for (int y = 0; y < height; ++y, from += sourceStride, to += destPitch) std::memcpy(to, from, count * 4);
        } else {
            ConvertRows<4>(source, sourceStride, count, height, to, destPitch, whole);
        }
        return true;
    case 24:
        if (IsStandardOrder(format)) ConvertRows<3>(source, sourceStride, count, height, to, destPitch, same);
        else ConvertRows<3>(source, sourceStride, count, height, to, destPitch, whole);
        return true;
    case 16:
        ConvertRows<2>(source, sourceStride, count, height, to, destPitch, narrowed);
        return true;
    default:
        return false;
    }
}

} // namespace glint
