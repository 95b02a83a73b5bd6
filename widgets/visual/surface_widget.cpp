/*
 * Shows a surface given by a caller, or a rectangle of it, as it is or as a colour drawn through
 * it. The setters compare before they store: a new size or shift reports changed geometry, a new
 * colour or mode only asks for a redraw. SetSurface overwrites size and shifts, so a caller that
 * wants only part of the picture sets them afterwards. The linked kind goes through SetSurface on
 * each update that finds its widget, which undoes such settings every time.
 */
#include "widgets/visual/surface_widget.h"

#include "widgets/core/widget_geometry.h"
#include "widgets/visual/visual_store.h"

namespace glint {

const TWidgetProperties& TSurfaceWidget::ClassProperties()
{
    using W = TSurfaceWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    using DrawModeStore = TEnumStore<W, &W::m_drawMode, kDrawModes, kCopyRect, false>;
    static const TWidgetPropertyTable<W> table(
        &TVisualWidget::ClassProperties(),
        {
            {"surface", [](W& w) { return TVariant(w.m_surface); },
             [](W& w, const TVariant& v) { w.SetSurface(v.ObjectAs<ISurface>()); }},
            {"width", nullptr, P::Set<&W::SetWidth>},
            {"height", nullptr, P::Set<&W::SetHeight>},
            {"shifttop", P::Get<&W::GetShiftTop>, P::Set<&W::SetShiftTop>},
            {"shiftleft", P::Get<&W::GetShiftLeft>, P::Set<&W::SetShiftLeft>},
            {"fillcolor", [](W& w) { return TVariant(static_cast<int32_t>(w.m_fillColor)); },
             [](W& w, const TVariant& v) {
                 // A value that gives no colour leaves the present one in place.
                 if (const std::optional<uint32_t> colour = ColourArgument(v)) w.SetFillColor(*colour);
             },
             "fillcolor", &W::m_fillColor, When::kAlways, 0},
            {"drawmode", P::Get<&W::GetDrawMode>, P::Set<&W::SetDrawMode>, "drawmode", DrawModeStore::Functions()},
        });
    return table;
}

void TSurfaceWidget::SetSurface(Ref<ISurface> surface)
{
    m_surface = std::move(surface);
    // Reported without a comparison, so handing in the same surface again still counts as a
    // change; the fields below can then be written directly.
    SetGeometryChanged();
    m_shiftLeft = 0;
    m_shiftTop = 0;
    m_width = m_surface ? m_surface->GetWidth() : 0;
    m_height = m_surface ? m_surface->GetHeight() : 0;
}

void TSurfaceWidget::SetWidth(int32_t width)
{
    if (width != m_width) SetGeometryChanged();
    m_width = width;
}

void TSurfaceWidget::SetHeight(int32_t height)
{
    if (height != m_height) SetGeometryChanged();
    m_height = height;
}

void TSurfaceWidget::SetShiftLeft(int32_t shift)
{
    if (shift != m_shiftLeft) SetGeometryChanged();
    m_shiftLeft = shift;
}

void TSurfaceWidget::SetShiftTop(int32_t shift)
{
    if (shift != m_shiftTop) SetGeometryChanged();
    m_shiftTop = shift;
}

void TSurfaceWidget::SetFillColor(uint32_t colour)
{
    if (colour != m_fillColor) SetNeedRedraw(true);
    m_fillColor = colour;
}

void TSurfaceWidget::SetDrawMode(int32_t mode)
{
    // Narrowed before the comparison, so that like is compared with like: 256 becomes 0 and is no
    // change from kCopyRect. A stored 2 matches neither branch of Draw, which then draws nothing.
    const auto stored = static_cast<uint8_t>(mode);
    if (stored != m_drawMode) SetNeedRedraw(true);
    m_drawMode = stored;
}

void TSurfaceWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!m_surface || !surface) return;
    // Both rectangles have the same size, so nothing is scaled: shifts (10, 20) with size 30 x 40
    // read from (10, 20) to (40, 60).
    const TRect source = BoundsAt(m_shiftLeft, m_shiftTop, m_width, m_height);
    const TRect dest = BoundsAt(x, y, m_width, m_height);
    if (m_drawMode == kCopyRect)
        surface->DrawSurface(m_surface.Get(), source, dest, GetTransparentLevel(), kBlendNormal);
    else if (m_drawMode == kFillColor)
        surface->DrawColor(m_fillColor, m_surface.Get(), source, dest, GetTransparentLevel(), kBlendNormal);
}

void TSurfaceWidget::Detach()
{
    // Only the reference goes; size and shifts keep their last values.
    m_surface.Reset();
    TVisualWidget::Detach();
}

void TSurfaceWidget::ReleaseReferences()
{
    m_surface.Reset();
    TVisualWidget::ReleaseReferences();
}

// --- TLinkedSurfaceWidget ---------------------------------------------------------------------

const TWidgetProperties& TLinkedSurfaceWidget::ClassProperties()
{
    using W = TLinkedSurfaceWidget;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TSurfaceWidget::ClassProperties(),
        {
            {"linked_widget_name", [](W& w) { return TVariant(w.m_linkedWidgetName); },
             [](W& w, const TVariant& v) { w.SetLinkedWidgetName(v.ToText()); }, "linked_widget_name",
             &W::m_linkedWidgetName, When::kNotDefault, ""},
        });
    return table;
}

void TLinkedSurfaceWidget::Update(int32_t dt)
{
    TSurfaceWidget::Update(dt);
    // An empty path would find the widget itself: its own snapshot, faded by its own opacity
    // again every frame.
    if (m_linkedWidgetName.empty()) return;
    // When the path finds no widget, the last snapshot stays on show.
    if (Ref<IWidget> linked = FindWidget(m_linkedWidgetName)) SetSurface(linked->GetImage());
}

} // namespace glint
