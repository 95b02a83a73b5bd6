/*
 * Answers a container's duties as owner by asking its own owner, so a child's request climbs the
 * owner chain one level per call; without an owner the pointer getters return null and
 * InvalidateRect does nothing.
 */
#include "widgets/core/container_widget.h"

#include "engine/foundation/convert.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/core/widget_path.h"

namespace glint {

IEngine* TContainerWidget::GetEngine()
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->GetEngine() : nullptr;
}

IWindow* TContainerWidget::GetWindow()
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->GetWindow() : nullptr;
}

IEventHandler* TContainerWidget::GetEventHandler()
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->GetEventHandler() : nullptr;
}

TPoint TContainerWidget::ScreenToClient(TPoint point)
{
    // Widened before the sign change, because the negative of the smallest int32 does not fit 32
    // bits. A local x of 50 with an anchor of 20 gives 30.
    return ShiftPoint(ScreenToLocal(point), -int64_t{GetAnchorLeftPx()}, -int64_t{GetAnchorTopPx()});
}

Ref<IWidget> TContainerWidget::CreateWidgetFromFactory(std::string_view name, IParamCollection* params)
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->CreateWidgetFromFactory(name, params) : nullptr;
}

std::string TContainerWidget::GetPath() { return WidgetPathOf(*this); }

void TContainerWidget::InvalidateRect(const TRect& rect)
{
    if (IWidgetOwner* owner = GetOwner()) owner->InvalidateRect(rect);
}

} // namespace glint
