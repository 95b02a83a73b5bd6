#include "engine/surface/region.h"

#include <cstddef>

namespace glint {

void TRegion::AddRect(const TRect& rect)
{
    TRect grown = rect;
    bool merged = true;
    while (merged) {
        merged = false;
        // Downwards, so that erasing an entry keeps the lower indexes valid; the grown
        // rectangle is tested against the lower entries within the same pass.
        for (std::size_t i = m_rects.size(); i-- > 0;) {
            TRect overlap;
            if (!IntersectRect(grown, m_rects[i].GetRect(), overlap)) continue;
            TRect bounds;
            BoundingRect(grown, m_rects[i].GetRect(), bounds);
            grown = bounds;
            m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(i));
            merged = true;
        }
    }
    m_rects.emplace_back(grown);
}

bool TRegion::GetRect(int index, TRect& rect) const noexcept
{
    if (index < 0 || index >= GetCount()) return false;
    rect = m_rects[static_cast<std::size_t>(index)].GetRect();
    return true;
}

} // namespace glint
