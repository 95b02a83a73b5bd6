/*
 * Draws a rectangle of a named image resource and tests points against its pixels. TResourceWidget
 * keeps the name and the engine, which it has only while it has an owner, and looks the resource
 * up afresh at each use, so a new name takes effect at the next draw or hit test. TImageWidget
 * adds where in the picture to read and how to blend it. Its setters only store a value and ask
 * for a redraw; Draw and PointInside read the fields later. Subclasses can pass DrawImageRect a
 * source rectangle of their own.
 */
#include "widgets/visual/image_widget.h"

#include "engine/core/engine_iface.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/visual/visual_store.h"

namespace glint {

// --- TResourceWidget --------------------------------------------------------------------------

const TWidgetProperties& TResourceWidget::ClassProperties()
{
    using W = TResourceWidget;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TSingleWidget::ClassProperties(),
        {
            {"resourcename", [](W& w) { return TVariant(w.m_resourceName); },
             [](W& w, const TVariant& v) { w.SetResourceName(v.ToText()); }, "resourcename", &W::m_resourceName,
             When::kAlways, ""},
        });
    return table;
}

void TResourceWidget::SetResourceName(std::string name)
{
    // Compared before the move, which leaves the argument's content unspecified.
    if (name != m_resourceName) SetNeedRedraw(true);
    m_resourceName = std::move(name);
}

void TResourceWidget::SetOwner(IWidgetOwner* owner)
{
    // Set before the base call, so whatever runs inside it already finds the new engine; a null
    // owner clears it.
    m_engine = owner ? owner->GetEngine() : nullptr;
    TSingleWidget::SetOwner(owner);
}

void TResourceWidget::Detach()
{
    // From here on GetImageResource returns null, so drawing does nothing and hit tests fail.
    m_engine = nullptr;
    TSingleWidget::Detach();
}

Ref<IImageResource> TResourceWidget::GetImageResource()
{
    // Having no engine is a normal state for a widget without an owner, so callers test the result
    // for null.
    if (!m_engine) return nullptr;
    return Query<IImageResource>(m_engine->GetResource(m_resourceName));
}

// --- TImageWidget -----------------------------------------------------------------------------

const TWidgetProperties& TImageWidget::ClassProperties()
{
    using W = TImageWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    using DrawModeStore = TEnumStore<W, &W::m_drawMode, kDrawModes, kCopyRect, true>;
    using BlendModeStore = TEnumStore<W, &W::m_blendMode, kBlendModes, kBlendNormal, true>;
    // "fillcolor" reads back as a signed number: 0xFF000000 comes out as -16777216. An argument
    // that does not convert to a colour leaves the old one in place.
    static const TWidgetPropertyTable<W> table(
        &TResourceWidget::ClassProperties(),
        {
            {"resourceleft", P::Get<&W::GetResourceLeft>, P::Set<&W::SetResourceLeft>, "resourceleft",
             &W::m_resourceLeft, When::kAlways, 0},
            {"resourcetop", P::Get<&W::GetResourceTop>, P::Set<&W::SetResourceTop>, "resourcetop", &W::m_resourceTop,
             When::kAlways, 0},
            {"drawmode", P::Get<&W::GetDrawMode>, P::Set<&W::SetDrawMode>, "drawmode", DrawModeStore::Functions()},
            {"blendingmode", P::Get<&W::GetBlendMode>, P::Set<&W::SetBlendMode>, "blendingmode",
             BlendModeStore::Functions()},
            {"fillcolor", [](W& w) { return TVariant(static_cast<int32_t>(w.m_fillColor)); },
             [](W& w, const TVariant& v) {
                 if (const std::optional<uint32_t> colour = ColourArgument(v)) w.SetFillColor(*colour);
             },
             "fillcolor", &W::m_fillColor, When::kAlways, 0},
        });
    return table;
}

void TImageWidget::SetResourceLeft(int32_t left)
{
    // Setting the same value again asks for no redraw; the other setters here follow the same
    // pattern.
    if (left != m_resourceLeft) SetNeedRedraw(true);
    m_resourceLeft = left;
}

void TImageWidget::SetResourceTop(int32_t top)
{
    if (top != m_resourceTop) SetNeedRedraw(true);
    m_resourceTop = top;
}

void TImageWidget::SetDrawMode(int32_t mode)
{
    if (mode != m_drawMode) SetNeedRedraw(true);
    m_drawMode = mode;
}

void TImageWidget::SetBlendMode(int32_t mode)
{
    if (mode != m_blendMode) SetNeedRedraw(true);
    m_blendMode = mode;
}

void TImageWidget::SetFillColor(uint32_t colour)
{
    if (colour != m_fillColor) SetNeedRedraw(true);
    m_fillColor = colour;
}

// Has the widget's own size, the same as the destination in DrawImageRect, so a plain image is
// drawn unscaled.
TRect TImageWidget::GetSourceRect() { return BoundsAt(m_resourceLeft, m_resourceTop, GetWidth(), GetHeight()); }

void TImageWidget::DrawImageRect(ISurface* target, ISurface& image, const TRect& source, int32_t x, int32_t y)
{
    const TRect dest = BoundsAt(x, y, GetWidth(), GetHeight());
    // A mode other than the two tested here draws nothing; SetDrawMode does not check the value it
    // is given.
    if (m_drawMode == kCopyRect) target->DrawSurface(&image, source, dest, GetTransparentLevel(), m_blendMode);
    else if (m_drawMode == kFillColor)
        target->DrawColor(m_fillColor, &image, source, dest, GetTransparentLevel(), m_blendMode);
}

void TImageWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface) return;
    const Ref<IImageResource> resource = GetImageResource();
    // The references keep the resource and its surface alive until drawing is done.
    const Ref<ISurface> image = resource ? resource->GetSurface() : nullptr;
    if (image) DrawImageRect(surface, *image, GetSourceRect(), x, y);
}

bool TImageWidget::PointInside(TPoint point, bool ignoreVisibility)
{
    // The base test comes first, so a point it rejects costs no resource lookup.
    if (!TResourceWidget::PointInside(point, ignoreVisibility)) return false;
    const Ref<IImageResource> resource = GetImageResource();
    const Ref<ISurface> image = resource ? resource->GetSurface() : nullptr;
    if (!image) return false;
    // From widget to picture coordinates: a point at 105, with the anchor at 100 and the
    // resource's left at 32, reads column 37. In 64 bits, as the three values together can pass
    // the 32-bit range.
    const int64_t x = int64_t{point.x} - GetAnchorLeftPx() + m_resourceLeft;
    const int64_t y = int64_t{point.y} - GetAnchorTopPx() + m_resourceTop;
    // The picture may be smaller than the widget; a point beyond its edge is a miss, and GetPixel
    // is called only with coordinates inside it.
    if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return false;
    // Only the top byte of the pixel counts: 0x01FFFFFF is a hit and 0x00FFFFFF is not, so clicks
    // pass through fully clear parts.
    return image->GetPixel(static_cast<int>(x), static_cast<int>(y)) >> 24 != 0;
}

} // namespace glint
