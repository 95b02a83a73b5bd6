// Widget geometry in whole pixels: bounds from fractional anchors, and shifts of points and
// rectangles that saturate at the 32-bit limits instead of wrapping (anchors come from data
// and may be anything).
#pragma once

#include <cstdint>

#include "engine/surface/rect.h"

namespace glint {

int32_t SaturatedInt32(int64_t value) noexcept;

// left and top rounded; right and bottom the rounded left and top plus width and height, so
// the bounds cover exactly what a widget draws at its rounded anchor. (Rounding left + width
// instead would, half to even, make the bounds of an odd width at a half pixel one short.)
TRect BoundsAt(double left, double top, int32_t width, int32_t height) noexcept;

TPoint ShiftPoint(TPoint point, int64_t dx, int64_t dy) noexcept;
TRect ShiftRect(const TRect& rect, int64_t dx, int64_t dy) noexcept;

// Edges included, as hit tests count them.
bool PointInBounds(TPoint point, const TRect& bounds) noexcept;

} // namespace glint
