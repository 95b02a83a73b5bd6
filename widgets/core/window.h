// What the game framework answers for the widgets of a screen: the window (mouse capture,
// keyboard focus, lookup, the screen's sounds) and the event handler that controls report to.
// The game screen implements both; widgets include this header and never the game's own.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/audio_device.h"
#include "engine/services/persist.h"
#include "engine/surface/rect.h"

namespace glint {

class IEngine;
class IGameScreenOwner; // the game object as its screens see it
class IWidget;
class IWidgetCollection;

class IWindow : public virtual IPropertyObject {
public:
    // The old capture gets CaptureLost; the widget receives every mouse message from now on.
    virtual void SetCapture(IWidget* widget) = 0;
    // The capture gets CaptureLost and is dropped.
    virtual void ReleaseCapture() = 0;
    virtual Ref<IWidget> GetCapture() = 0;
    // The old focus gets FocusLost; the widget becomes the focus and gets FocusGot.
    virtual void SetFocus(IWidget* widget) = 0;
    // The focus gets FocusLost and is dropped.
    virtual void KillFocus() = 0;
    virtual Ref<IWidget> GetFocus() = 0;
    // The root widget's children.
    virtual IWidgetCollection* GetWidgets() = 0;
    // Drops capture and focus without telling them, then invalidates the root.
    virtual void ClearCaptureAndFocus() = 0;
    virtual Ref<IWidget> WidgetAt(TPoint point) = 0;
    // From the root widget: "window:" paths start there.
    virtual Ref<IWidget> FindWidget(std::string_view path) = 0;
    // The screen's own cue of that name played by the engine; 0 when it is missing.
    virtual AudioHandle PlaySound(std::string_view name) = 0;
    virtual void StopSound(std::string_view name) = 0;
};

class IEventHandler : public virtual TAbstractObject {
public:
    // code: one of the widget event codes (widget_events.h); param is 0 for the controls.
    virtual void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) = 0;
    // Not owned.
    virtual IEngine* GetEngine() = 0;
    virtual IGameScreenOwner* GetGameScreenOwner() = 0;
};

} // namespace glint
