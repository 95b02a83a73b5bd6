// TContainerWidget: what the two kinds of container (decorate and group widgets) answer as the
// IWidgetOwner of their children: the chain up to the engine, the window and the event
// handler, coordinates and dirty rectangles passed on, paths and factories.
#pragma once

#include "widgets/core/visual_widget.h"

namespace glint {

class TContainerWidget : public TVisualWidget, public virtual IWidgetOwner {
public:
    // Each the owner's; nothing without owner.
    IEngine* GetEngine() override;
    IWindow* GetWindow() override;
    IEventHandler* GetEventHandler() override;
    // ScreenToLocal(point) minus the rounded anchor.
    TPoint ScreenToClient(TPoint point) override;
    // The owner's; a group asks its own factories first.
    Ref<IWidget> CreateWidgetFromFactory(std::string_view name, IParamCollection* params) override;
    Ref<IWidget> FindWidget(std::string_view path) override { return TAbstractWidget::FindWidget(path); }
    std::string GetPath() override;
    // Passed on to the owner unchanged: rectangles travel in screen coordinates.
    void InvalidateRect(const TRect& rect) override;
};

} // namespace glint
