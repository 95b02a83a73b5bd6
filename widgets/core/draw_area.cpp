/*
 * Collects the rectangles in which drawing can still show and, on a surface in dirty mode, narrows
 * its repetition until the destructor puts the earlier state back. Areas nested on one surface
 * must therefore end in reverse order.
 */
#include "widgets/core/draw_area.h"

namespace glint {

TDrawArea::TDrawArea(ISurface* surface, const TRect& within)
{
    if (!surface) return;
    auto* known = dynamic_cast<TSurface*>(surface);
    if (!known) {
        // A surface of another kind: its draw area is not known, so everything may show.
        m_within = within;
        Add(within);
        return;
    }
    // With no overlap the count stays 0, which IsEmpty reports, and the surface is left untouched.
    if (!IntersectRect({0, 0, known->GetWidth(), known->GetHeight()}, within, m_within)) return;
    if (!known->GetClipEnabled()) {
        Add(m_within);
    } else if (!known->GetDirtyMode()) {
        TRect clipped;
        if (IntersectRect(m_within, known->GetClipRect(), clipped)) Add(clipped);
    } else {
        m_previous = known->NarrowDirtyRepetition(m_within);
        m_narrowed = known;
        known->ForEachRepeatedRect([&](const TRect& dirty) {
            TRect overlap;
            if (IntersectRect(dirty, m_within, overlap)) Add(overlap);
        });
    }
}

TDrawArea::~TDrawArea()
{
    if (m_narrowed) m_narrowed->RestoreDirtyRepetition(std::move(m_previous));
}

void TDrawArea::Add(const TRect& rect)
{
    if (m_whole) return;
    if (m_count < kMaxRects) {
        m_rects[static_cast<std::size_t>(m_count++)] = rect;
        return;
    }
    // The seventeenth rectangle replaces the sixteen stored ones with the whole area, which covers
    // them all.
    m_whole = true;
    m_rects[0] = m_within;
    m_count = 1;
}

} // namespace glint
