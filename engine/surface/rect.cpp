/*
 * Computes the overlap and the bounding box of two rectangles edge by edge, and returns whether
 * the result has any area.
 */
#include "engine/surface/rect.h"

#include <algorithm>

namespace glint {

bool IntersectRect(const TRect& a, const TRect& b, TRect& result) noexcept
{
    result.left = std::max(a.left, b.left);
    result.right = std::min(a.right, b.right);
    if (result.left >= result.right) return false;
    result.top = std::max(a.top, b.top);
    result.bottom = std::min(a.bottom, b.bottom);
    return result.top < result.bottom;
}

bool BoundingRect(const TRect& a, const TRect& b, TRect& result) noexcept
{
    result.left = std::min(a.left, b.left);
    result.top = std::min(a.top, b.top);
    result.right = std::max(a.right, b.right);
    result.bottom = std::max(a.bottom, b.bottom);
    // Two empty inputs can still give true: points at 0,0 and 5,5 bound a 5 x 5 area.
    return !result.IsEmpty();
}

} // namespace glint
