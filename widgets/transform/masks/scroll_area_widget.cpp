/*
 * Shows a window of fixed size onto the child by drawing it into the cache, moved left and up by
 * the shifts. The setters keep the raw shifts; GetShiftLeft and GetShiftTop hold them to the
 * child's current bounds at each read, so a stored shift needs no correction when the child or the
 * view changes size. Render subtracts the held shifts and InverseTransform adds the same ones,
 * which keeps points in step with the picture.
 */
#include "widgets/transform/masks/scroll_area_widget.h"

#include <algorithm>

#include "engine/foundation/convert.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {

// The shift held to [0, far edge - view]: a child smaller than the view does not scroll.
int32_t HeldShift(int32_t shift, int64_t farEdge, int32_t view)
{
    // A far edge of 300 in a view of 100 allows 200 at most: a shift of 250 becomes 200 and -5
    // becomes 0. The floor of 0 also keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const int64_t most = std::max<int64_t>(farEdge - view, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(shift, 0, most));
}

} // namespace

const TWidgetProperties& TScrollAreaWidget::ClassProperties()
{
    using W = TScrollAreaWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TTransformWidget::ClassProperties(),
        {
            // Read through the base table's "width" and "height" (GetWidth, GetHeight).
            {"width", nullptr, P::Set<&W::SetAreaWidth>, "width", &W::m_areaWidth, When::kAlways, 0},
            {"height", nullptr, P::Set<&W::SetAreaHeight>, "height", &W::m_areaHeight, When::kAlways, 0},
            {"shiftleft", P::Get<&W::GetShiftLeft>, P::Set<&W::SetShiftLeft>, "shiftleft", &W::m_shiftLeft,
             When::kNotDefault, 0},
            {"shifttop", P::Get<&W::GetShiftTop>, P::Set<&W::SetShiftTop>, "shifttop", &W::m_shiftTop,
             When::kNotDefault, 0},
        });
    return table;
}

void TScrollAreaWidget::LoadFromStorage(IHierStorage* element)
{
    TTransformWidget::LoadFromStorage(element);
    // The table ties the stored sizes to the fields themselves, so the setters' floor at 0 is
    // applied again here.
    m_areaWidth = std::max(m_areaWidth, 0);
    m_areaHeight = std::max(m_areaHeight, 0);
}

void TScrollAreaWidget::SetAreaWidth(int32_t width)
{
    width = std::max(width, 0);
    if (width == m_areaWidth) return;
    m_areaWidth = width;
    SetGeometryChanged();
    RequestRepaint();
}

void TScrollAreaWidget::SetAreaHeight(int32_t height)
{
    height = std::max(height, 0);
    if (height == m_areaHeight) return;
    m_areaHeight = height;
    SetGeometryChanged();
    RequestRepaint();
}

int32_t TScrollAreaWidget::GetShiftLeft()
{
    IWidget* child = GetChildWidget();
    return child ? HeldShift(m_shiftLeft, child->GetBounds().right, m_areaWidth) : 0;
}

int32_t TScrollAreaWidget::GetShiftTop()
{
    IWidget* child = GetChildWidget();
    return child ? HeldShift(m_shiftTop, child->GetBounds().bottom, m_areaHeight) : 0;
}

void TScrollAreaWidget::SetShiftLeft(int32_t shift)
{
    // Compared with the raw shift, not the held one: a 250 that is held to 200 stays stored and
    // takes effect once the child has grown enough.
    if (shift == m_shiftLeft) return;
    m_shiftLeft = shift;
    SetGeometryChanged();
    RequestRepaint();
}

void TScrollAreaWidget::SetShiftTop(int32_t shift)
{
    if (shift == m_shiftTop) return;
    m_shiftTop = shift;
    SetGeometryChanged();
    RequestRepaint();
}

void TScrollAreaWidget::Render(ISurface& cache)
{
    IWidget* child = GetChildWidget();
    child->Draw(&cache, SaturatedInt32(int64_t{RoundHalfEven(child->GetAnchorLeft())} - GetShiftLeft()),
                SaturatedInt32(int64_t{RoundHalfEven(child->GetAnchorTop())} - GetShiftTop()));
}

void TScrollAreaWidget::InverseTransform(int32_t& x, int32_t& y)
{
    x = SaturatedInt32(int64_t{x} + GetShiftLeft());
    y = SaturatedInt32(int64_t{y} + GetShiftTop());
}

} // namespace glint
