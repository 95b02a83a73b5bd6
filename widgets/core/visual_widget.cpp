/*
 * Keeps a widget's placement and turns changes to it into rectangles posted to the owner. Setters
 * only compare, store and raise a flag; EndFrame reads the flags, posts and clears them, so
 * several changes in one frame share a report. The rounded anchor must be refreshed wherever the
 * exact one is written, because bounds and snapshots use the rounded value.
 */
#include "widgets/core/visual_widget.h"

#include "engine/core/engine_iface.h"
#include "engine/foundation/convert.h"
#include "engine/surface/surface.h"

namespace glint {

const TWidgetProperties& TVisualWidget::ClassProperties()
{
    using W = TVisualWidget;
    using When = TSaveWhen;
    // By name these answer through the base table's rows (GetVisible, SetZ ...).
    static const TWidgetPropertyTable<W> table(
        &TAbstractWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "visible", &W::m_visible, When::kNotDefault, false},
            {{}, nullptr, nullptr, "z", &W::m_z, When::kNotDefault, 0},
            {{}, nullptr, nullptr, "anchor_left", &W::m_anchorLeft, When::kAlways, 0.0},
            {{}, nullptr, nullptr, "anchor_top", &W::m_anchorTop, When::kAlways, 0.0},
            {{}, nullptr, nullptr, "mousestop", &W::m_mouseStop, When::kNotDefault, false},
        });
    return table;
}

void TVisualWidget::LoadFromStorage(IHierStorage* element)
{
    TAbstractWidget::LoadFromStorage(element);
    // The property table writes the anchor fields without calling the setters, so the rounded
    // copies are brought up to date here; otherwise the bounds would keep the old position.
    m_leftPx = RoundHalfEven(m_anchorLeft);
    m_topPx = RoundHalfEven(m_anchorTop);
}

void TVisualWidget::SetZ(int32_t z)
{
    // A new z changes what covers what but not the rectangle, so a redraw is enough.
    if (z != m_z) SetNeedRedraw(true);
    m_z = z;
}

void TVisualWidget::SetAnchorLeft(double left)
{
    // Compares the exact values: going from 10.2 to 10.4 counts as a move although both round to
    // 10.
    if (left != m_anchorLeft) m_geometryChanged = true;
    m_anchorLeft = left;
    m_leftPx = RoundHalfEven(left);
}

void TVisualWidget::SetAnchorTop(double top)
{
    if (top != m_anchorTop) m_geometryChanged = true;
    m_anchorTop = top;
    m_topPx = RoundHalfEven(top);
}

Ref<ISurface> TVisualWidget::GetImage()
{
    IWidgetOwner* owner = GetOwner();
    IEngine* engine = owner ? owner->GetEngine() : nullptr;
    if (!engine) return nullptr;
    Ref<ISurface> image = engine->CreateSurface();
    if (!image) return nullptr;
    // Bounds and Draw are virtual, so a derived widget's own shape is captured. With a rounded
    // anchor of 10 and bounds.left 7, Draw receives x 3 and the leftmost pixel lands at 0.
    const TRect bounds = GetBounds();
    image->SetHasAlpha(true);
    image->SetSize(SaturatedInt32(std::max<int64_t>(bounds.Width(), 0)),
                   SaturatedInt32(std::max<int64_t>(bounds.Height(), 0)));
    // The anchor lands where the rounded anchor lies from the bounds' corner. (Rounding the
    // difference instead would, half to even, shift the picture by one and cut its last column.)
    Draw(image.Get(), SaturatedInt32(int64_t{m_leftPx} - bounds.left), SaturatedInt32(int64_t{m_topPx} - bounds.top));
    return image;
}

void TVisualWidget::EndFrame(bool forceOld, bool forceNew)
{
    TRect rect = GetBounds();
    TAbstractWidget::EndFrame(forceOld, forceNew);
    IWidgetOwner* owner = GetOwner();
    // Leaving here keeps the flags raised, so the change is still reported once there is an owner.
    if (!owner) return;
    const TPoint origin = ScreenToLocal({0, 0});
    const bool visible = GetVisible();
    // m_lastRect is already in screen coordinates from the previous report and needs no shift.
    if (m_wasVisible && (m_geometryChanged || !visible || forceOld)) {
        owner->InvalidateRect(m_lastRect);
        if (!visible) m_invalidated = true;
    }
    // If the local origin lies at screen x 100, origin.x is -100, and subtracting it moves the
    // rectangle by +100.
    rect = ShiftRect(rect, -int64_t{origin.x}, -int64_t{origin.y});
    if (visible && !GetDead() && (m_geometryChanged || m_firstReport || GetNeedRedraw() || forceNew || !m_wasVisible)) {
        owner->InvalidateRect(rect);
        m_invalidated = true;
    }
    m_firstReport = false;
    m_geometryChanged = false;
    SetNeedRedraw(false);
    m_lastRect = rect;
    m_wasVisible = visible;
}

const TWidgetProperties& TSingleWidget::ClassProperties()
{
    using W = TSingleWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TVisualWidget::ClassProperties(),
        {
            // Read through the base table's "width" and "height"; settable only here.
            {"width", nullptr, P::Set<&W::SetWidth>, "width", &W::m_width, When::kAlways, 0},
            {"height", nullptr, P::Set<&W::SetHeight>, "height", &W::m_height, When::kAlways, 0},
        });
    return table;
}

void TSingleWidget::SetWidth(int32_t width)
{
    // Compared before the store, so setting the same width again posts nothing.
    if (width != m_width) SetGeometryChanged();
    m_width = width;
}

void TSingleWidget::SetHeight(int32_t height)
{
    if (height != m_height) SetGeometryChanged();
    m_height = height;
}

} // namespace glint
