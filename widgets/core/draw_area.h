// The part of a surface that draws can still change, narrowed to one rectangle (a container's
// children): on a surface that repeats its draws over a dirty region, the dirty rectangles
// that meet it; else the clip rectangle, or the whole surface. While it lives, the surface's
// repetition visits only those rectangles, so the children's draws skip the rest; containers
// also test each child against it and skip those whose draws would change no pixel.
#pragma once

#include <array>

#include "engine/surface/surface.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

class TDrawArea {
public:
    TDrawArea(ISurface* surface, const TRect& within);
    ~TDrawArea();
    TDrawArea(const TDrawArea&) = delete;
    TDrawArea& operator=(const TDrawArea&) = delete;

    bool IsEmpty() const { return m_count == 0; }
    bool Meets(const TRect& rect) const
    {
        for (int i = 0; i < m_count; ++i)
            if (RectsMeet(m_rects[static_cast<std::size_t>(i)], rect)) return true;
        return false;
    }

private:
    void Add(const TRect& rect);

    // NOTE: a fixed number: beyond it the area is taken as the whole of `within`, which only
    // costs draws that change nothing.
    static constexpr int kMaxRects = 16;
    std::array<TRect, kMaxRects> m_rects;
    int m_count = 0;
    bool m_whole = false; // collapsed to `within`
    TRect m_within;
    TSurface* m_narrowed = nullptr; // the surface whose repetition this narrows
    TSurface::TDirtyNarrowing m_previous;
};

} // namespace glint
