// The dirty region: the screen rectangles to redraw this frame, kept so that no two of them
// overlap (rectangles that only touch stay separate), so a draw repeated once per rectangle
// never blends a pixel twice.
#pragma once

#include <vector>

#include "engine/surface/rect.h"

namespace glint {

// One rectangle of a region; a plain value.
class TClippingRect {
public:
    TClippingRect() = default;
    explicit TClippingRect(const TRect& rect) : m_rect(rect) {}
    const TRect& GetRect() const noexcept { return m_rect; }

private:
    TRect m_rect;
};

class TRegion {
public:
    // Every stored rectangle that overlaps the new one is taken out and merged into it, in
    // passes from the last index down, until a pass merges nothing; the result goes last.
    void AddRect(const TRect& rect);
    void Clear() noexcept { m_rects.clear(); }
    int GetCount() const noexcept { return static_cast<int>(m_rects.size()); }
    // False (and the rectangle untouched) for an index outside 0..count-1.
    bool GetRect(int index, TRect& rect) const noexcept;

private:
    // NOTE: a plain vector, not a keyed collection: the region is refilled every frame, and
    // the collection's generated keys would only grow (its last key survives Clear).
    std::vector<TClippingRect> m_rects;
};

} // namespace glint
