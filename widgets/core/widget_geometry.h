// Widget geometry in whole pixels: bounds from fractional anchors, and shifts of points and
// rectangles that saturate at the 32-bit limits instead of wrapping (anchors come from data
// and may be anything). Inline: every widget asks for these several times a frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/foundation/convert.h"
#include "engine/surface/rect.h"

namespace glint {

inline int32_t SaturatedInt32(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The rounded corner plus the size, so the bounds cover exactly what a widget draws at its
// rounded anchor. (Rounding left + width instead would, half to even, make the bounds of an
// odd width at a half pixel one short.)
inline TRect BoundsAt(int32_t left, int32_t top, int32_t width, int32_t height) noexcept
{
    return {left, top, SaturatedInt32(int64_t{left} + width), SaturatedInt32(int64_t{top} + height)};
}
inline TRect BoundsAt(double left, double top, int32_t width, int32_t height) noexcept
{
    return BoundsAt(RoundHalfEven(left), RoundHalfEven(top), width, height);
}

inline TPoint ShiftPoint(TPoint point, int64_t dx, int64_t dy) noexcept
{
    return {SaturatedInt32(point.x + dx), SaturatedInt32(point.y + dy)};
}

inline TRect ShiftRect(const TRect& rect, int64_t dx, int64_t dy) noexcept
{
    return {SaturatedInt32(rect.left + dx), SaturatedInt32(rect.top + dy), SaturatedInt32(rect.right + dx),
            SaturatedInt32(rect.bottom + dy)};
}

// Edges included, as hit tests count them.
inline bool PointInBounds(TPoint point, const TRect& bounds) noexcept
{
    return point.x >= bounds.left && point.x <= bounds.right && point.y >= bounds.top && point.y <= bounds.bottom;
}

// Whether two rectangles share a pixel (right and bottom exclusive).
inline bool RectsMeet(const TRect& a, const TRect& b) noexcept
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace glint
