#include "widgets/core/draw_area.h"

#include "engine/surface/surface.h"

namespace glint {

TDrawArea::TDrawArea(ISurface* surface, const TRect& within)
{
    auto* known = dynamic_cast<TSurface*>(surface);
    if (!known) {
        m_everywhere = surface != nullptr;
        return;
    }
    TRect reach{0, 0, known->GetWidth(), known->GetHeight()};
    TRect narrowed;
    if (!IntersectRect(reach, within, narrowed)) return;
    if (!known->GetClipEnabled()) {
        m_rects.push_back(narrowed);
        return;
    }
    if (!known->GetDirtyMode()) {
        TRect clipped;
        if (IntersectRect(narrowed, known->GetClipRect(), clipped)) m_rects.push_back(clipped);
        return;
    }
    const TRegion& region = known->GetDirtyRegion();
    for (int i = 0; i < region.GetCount(); ++i) {
        TRect dirty;
        TRect overlap;
        if (region.GetRect(i, dirty) && IntersectRect(dirty, narrowed, overlap)) m_rects.push_back(overlap);
    }
}

bool TDrawArea::Meets(const TRect& rect) const
{
    if (m_everywhere) return true;
    TRect overlap;
    for (const TRect& area : m_rects)
        if (IntersectRect(area, rect, overlap)) return true;
    return false;
}

} // namespace glint
