// The base of the widgets that draw their one child transformed: the child is rendered into a
// cache surface of the widget's bounds (shifted, scaled, rotated, masked, outlined, cut or
// scrolled) and the cache is drawn in its place. The cache is rendered again, lazily at the
// next draw or hit test, only after something changed: the child reported, a transform
// parameter changed or "need_to_repaint" was set.
//
// A derived class answers GetLeft, GetTop, GetWidth and GetHeight (the bounds, which are the
// cache's size), renders the child into the cleared cache, and shifts the drawing position and
// the points handed down to the child through ApplyOffset and InverseTransform.
#pragma once

#include <cstdint>

#include "widgets/core/decorate_widget.h"

namespace glint {

class TTransformWidget : public TDecorateWidget {
public:
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    bool GetNeedToRepaint() const { return m_needToRepaint; }
    // Setting it asks for a redraw too: a cache rendered anew without a report would show the
    // new picture only where something else happened to be redrawn.
    void SetNeedToRepaint(bool needToRepaint);
    ISurface* GetCacheSurface() const { return m_cache.Get(); }

    // The rounded GetLeft and GetTop plus GetWidth and GetHeight.
    TRect GetBounds() override;
    // The cache at the offset position, at transparentlevel; nothing without a child.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // Inside the bounds and over a cache pixel whose alpha is above 0.
    bool PointInside(TPoint point, bool ignoreVisibility) override;
    // The child reports first; a child that reported counts as changed.
    void EndFrame(bool forceOld, bool forceNew) override;
    void ReleaseReferences() override;

    // --- IWidgetOwner, for the child
    // The child's rectangles stop here: the cache is rendered again and this widget reports
    // its own rectangle.
    void InvalidateRect(const TRect& rect) override;
    // The decorate widget's point, moved into the cache and then back through the transform.
    TPoint ScreenToClient(TPoint point) override;

protected:
    // Paints the child into the cache, which is cleared and sized to the bounds.
    virtual void Render(ISurface& cache) = 0;
    // Where the cache's corner lies from the point where the anchor lands.
    virtual void ApplyOffset(int32_t& x, int32_t& y);
    // A point of the cache to the child's owner coordinates.
    virtual void InverseTransform(int32_t& x, int32_t& y);
    // The child reported a change at the end of the frame.
    virtual void ChildChanged();

    // need_to_repaint and need-redraw on.
    void RequestRepaint();
    // A new cache is made at the next draw.
    void DropCache() { m_cache.Reset(); }

private:
    // Creates, sizes and renders the cache as needed; false when there is none to use.
    bool UpdateCache();

    Ref<ISurface> m_cache;
    bool m_needToRepaint = false;
    bool m_sizeRefusedLogged = false;
};

} // namespace glint
