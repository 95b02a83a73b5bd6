// The part of a surface that draws can still change, narrowed to one rectangle: on a surface
// that repeats its draws over a dirty region, the dirty rectangles that meet it; else the clip
// rectangle, or the whole surface. Containers test their children against it and skip those
// whose draws would change no pixel.
#pragma once

#include <vector>

#include "engine/surface/rect.h"

namespace glint {

class ISurface;

class TDrawArea {
public:
    TDrawArea(ISurface* surface, const TRect& within);
    bool IsEmpty() const { return m_rects.empty() && !m_everywhere; }
    bool Meets(const TRect& rect) const;

private:
    std::vector<TRect> m_rects;
    bool m_everywhere = false; // a surface whose draw area is not known
};

} // namespace glint
