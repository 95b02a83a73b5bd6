/*
 * Builds pixel bounds from anchors and moves points and rectangles, doing the sums in 64 bits and
 * passing each result through one clamp, so a huge coordinate stops at the 32-bit limit.
 */
#include "widgets/core/widget_geometry.h"

#include <algorithm>
#include <limits>

#include "engine/foundation/convert.h"

namespace glint {

int32_t SaturatedInt32(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

TRect BoundsAt(double left, double top, int32_t width, int32_t height) noexcept
{
    const int32_t x = RoundHalfEven(left);
    const int32_t y = RoundHalfEven(top);
    // Widening x before the addition matters: x = 2147483000 with width 1000 gives right =
    // 2147483647, where a 32-bit sum would overflow. A negative size is not corrected, so right
    // can lie left of x.
    return {x, y, SaturatedInt32(int64_t{x} + width), SaturatedInt32(int64_t{y} + height)};
}

TPoint ShiftPoint(TPoint point, int64_t dx, int64_t dy) noexcept
{
    return {SaturatedInt32(point.x + dx), SaturatedInt32(point.y + dy)};
}

TRect ShiftRect(const TRect& rect, int64_t dx, int64_t dy) noexcept
{
    return {SaturatedInt32(rect.left + dx), SaturatedInt32(rect.top + dy), SaturatedInt32(rect.right + dx),
            SaturatedInt32(rect.bottom + dy)};
}

bool PointInBounds(TPoint point, const TRect& bounds) noexcept
{
    return point.x >= bounds.left && point.x <= bounds.right && point.y >= bounds.top && point.y <= bounds.bottom;
}

} // namespace glint
