// Screen rectangles and points in pixels. A rectangle is left, top, right, bottom with right and
// bottom exclusive, so it is empty when left >= right or top >= bottom; the two operations here
// serve the dirty region and the surface's clipping.
#pragma once

#include <cstdint>

namespace glint {

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const noexcept { return left >= right || top >= bottom; }
    // 64 bits: the difference of two 32-bit coordinates may not fit in 32.
    int64_t Width() const noexcept { return int64_t{right} - left; }
    int64_t Height() const noexcept { return int64_t{bottom} - top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Left and top the larger, right and bottom the smaller; true when the result is non-empty.
// NOTE: gives up once left >= right, leaving the result's top and bottom unset.
bool IntersectRect(const TRect& a, const TRect& b, TRect& result) noexcept;

// Left and top the smaller, right and bottom the larger; true when the result is non-empty.
bool BoundingRect(const TRect& a, const TRect& b, TRect& result) noexcept;

} // namespace glint
