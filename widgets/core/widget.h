// The widget tree's interfaces: IWidget, answered by every node; IWidgetOwner, through which a
// widget reaches the world above it (its container, up to a game screen or the game object);
// and the collections that containers keep their children in.
//
// Coordinates: a widget's anchor (anchor_left, anchor_top) is relative to its container's
// anchor. Draw(surface, x, y) receives the point where the widget's anchor lands on the
// surface. Bounds and hit-test points are in the owner's coordinates (screen coordinates for a
// screen's root widget); dirty rectangles travel up the owner chain in screen coordinates.
// Times are signed 32-bit milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/audio_device.h"
#include "engine/foundation/collection.h"
#include "engine/services/persist.h"
#include "engine/surface/rect.h"
#include "engine/surface/surface.h"

namespace glint {

class IEngine;
class IEventHandler;
class IParamCollection;
class ISoundCollection;
class IWidgetCollection;
class IWidgetOwner;
class IWindow;

// Every node of the widget tree. Owner links are raw and broken by Detach: a container
// detaches its children before it lets them go.
//
// Two ways to advance a widget by one frame:
// - Advance(dt) scales dt by the widget's time_rate (rounded half to even) and calls Update.
//   Containers call it for their children; call it whenever you hold the widget as IWidget.
// - Update(dt) is the plain step with the unscaled dt. Code that holds a widget through an
//   interface that extends IWidget (an effect collection driving its effects, a board driving
//   its parts) calls Update, so that such a call advances by the unscaled dt.
// Derived classes override Update (calling the inherited one first), never Advance.
class IWidget : public virtual IPropertyObject {
public:
    // Keeps the owner, applies redefinedparams and sets up the bound function.
    virtual void SetOwner(IWidgetOwner* owner) = 0;
    virtual void Detach() = 0;
    // The widget's picture changed: its rectangle is reported at the next end of frame.
    virtual void Invalidate() = 0;
    virtual IWidgetOwner* GetOwner() const = 0;
    // A dead child is removed by its collection at the end of the update pass.
    virtual bool GetDead() const = 0;
    virtual void SetDead(bool dead) = 0;
    // A paused child is not advanced by its collection.
    virtual bool GetPaused() const = 0;
    virtual void SetPaused(bool paused) = 0;
    // Set by Update, cleared at the end of the frame: no child advances twice in one frame.
    virtual bool GetUpdated() const = 0;
    virtual void SetUpdated(bool updated) = 0;
    virtual void Advance(int32_t dt) = 0;
    virtual void Update(int32_t dt) = 0;
    // Clock 0, paused off, the function prepared, then Update(0).
    virtual void Restart() = 0;
    virtual void Resume() = 0;
    virtual void Pause() = 0;
    // The children of a container; nothing for other widgets.
    virtual IWidgetCollection* GetWidgets() = 0;
    // A widget path: "" the widget itself, "." itself, ".." its owner, "window:" the screen's
    // root, any other step a child by name (or by index for a step of decimal digits).
    virtual Ref<IWidget> FindWidget(std::string_view path) = 0;

    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int32_t GetZ() const = 0;
    virtual void SetZ(int32_t z) = 0;
    virtual double GetAnchorLeft() const = 0;
    virtual void SetAnchorLeft(double left) = 0;
    virtual double GetAnchorTop() const = 0;
    virtual void SetAnchorTop(double top) = 0;
    // A screen point in the owner's coordinates (the point unchanged without owner).
    virtual TPoint ScreenToLocal(TPoint point) = 0;
    virtual double GetLeft() = 0;
    virtual double GetTop() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // In the owner's coordinates; right and bottom belong to it for hit testing.
    virtual TRect GetBounds() = 0;
    virtual uint8_t GetTransparentLevel() const = 0;
    virtual void SetTransparentLevel(uint8_t level) = 0;
    // (x, y) is where the anchor lands on the surface. A widget draws nothing outside its
    // bounds (shifted to the surface): containers skip children whose bounds miss the area the
    // surface lets draws reach. Drawing changes nothing in the tree.
    virtual void Draw(ISurface* surface, int32_t x, int32_t y) = 0;
    // A snapshot of the widget's bounds, or nothing.
    virtual Ref<ISurface> GetImage() = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool GetTabStop() const = 0;
    virtual void SetTabStop(bool tabStop) = 0;
    virtual bool GetMouseStop() const = 0;
    virtual void SetMouseStop(bool mouseStop) = 0;
    // The topmost widget under the point (owner coordinates) that stops the mouse, or nothing.
    virtual Ref<IWidget> WidgetAt(TPoint point) = 0;
    virtual bool PointInside(TPoint point, bool ignoreVisibility) = 0;
    // The window took the mouse capture away.
    virtual void CaptureLost() = 0;
    virtual void FocusLost() = 0;
    virtual void FocusGot() = 0;
    // The mouse message, the cursor in screen coordinates and the message's key flags; true
    // when handled.
    virtual bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) = 0;
    // Key down, key up or character, the key or character code and the key data.
    virtual bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) = 0;
    // A cue of the widget's own "sounds" played by the engine; its channel, or 0. With
    // override, the cue plays with the given pan and volume and keeps its own afterwards.
    virtual AudioHandle PlaySound(std::string_view name, bool override, int32_t pan, int32_t volume) = 0;
    virtual void StopSound(std::string_view name) = 0;
    virtual ISoundCollection* GetSounds() = 0;
    virtual void Notify(int32_t code) = 0;
    // Reports to the owner the screen rectangles the widget left and now covers. Ask
    // GetInvalidated afterwards for the outcome.
    virtual void EndFrame(bool forceOld, bool forceNew) = 0;
    // Visibility at the last end-of-frame report.
    virtual bool WasVisible() const = 0;
    virtual bool GetNeedRedraw() const = 0;
    virtual void SetNeedRedraw(bool needRedraw) = 0;
    // The widget reported a rectangle in the current end of frame.
    virtual bool GetInvalidated() const = 0;
    // SetVisible(visible), then SetPaused(!visible): a shown widget runs, a hidden one stands.
    virtual void Show(bool visible) = 0;
    // Sets a free named value answered as a property, creating extraparams on first use.
    virtual void SetExtraParam(std::string_view name, const TVariant& value) = 0;
};

// What a widget sees of its container. A game screen, the game object and the containers
// answer it; the chain of InvalidateRect calls reaches the engine's dirty region unchanged, and
// the chain of ScreenToClient calls subtracts every ancestor's rounded anchor.
class IWidgetOwner : public virtual INamedObject {
public:
    // Not owned; nothing at the top of a detached tree.
    virtual IEngine* GetEngine() = 0;
    virtual IWindow* GetWindow() = 0;
    virtual IEventHandler* GetEventHandler() = 0;
    // A screen point in the coordinates of the owner's children.
    virtual TPoint ScreenToClient(TPoint point) = 0;
    // A widget made by the nearest factory of that name on the way up; nothing when none
    // makes one. The caller adds it to a container itself.
    virtual Ref<IWidget> CreateWidgetFromFactory(std::string_view name, IParamCollection* params) = 0;
    virtual Ref<IWidget> FindWidget(std::string_view path) = 0;
    virtual std::string GetPath() = 0;
    // A rectangle in screen coordinates to redraw.
    virtual void InvalidateRect(const TRect& rect) = 0;
};

// A keyed list of widgets: names compared without regard to ASCII case, a taken name refused.
class ISimpleWidgetCollection : public virtual ICollection {
public:
    // By name (text) or index (integer); nothing when absent.
    virtual Ref<IWidget> GetWidget(const TVariant& key) = 0;
    virtual Ref<IWidget> GetWidgetByIndex(int index) = 0;
    virtual Ref<IWidget> GetWidgetByName(std::string_view name) = 0;
    // Under the widget's name; false (one log line, the widget untouched) when the name is
    // taken or there is no widget.
    [[nodiscard]] virtual bool AddWidget(Ref<IWidget> widget) = 0;
    // Appended under the given name; false when the name is taken.
    [[nodiscard]] virtual bool AddWidgetAs(Ref<IWidget> widget, std::string_view name) = 0;
};

// A container's children in ascending z order (drawn first to last, hit-tested last to first),
// with the two per-frame passes.
class IWidgetCollection : public virtual ISimpleWidgetCollection {
public:
    virtual bool GetSortByZ() const = 0;
    virtual void SetSortByZ(bool sortByZ) = 0;
    // Stable: children of equal z keep their order.
    virtual void SortByZ() = 0;
    // Advances every child that is neither paused, dead nor updated this frame. Children may
    // add and delete widgets of this collection meanwhile: the pass starts again from the first
    // child, and no child advances twice.
    virtual void UpdateWidgets(int32_t dt) = 0;
    // Each dead child reports its old rectangle, is detached and deleted.
    virtual void RemoveDead() = 0;
    virtual void SetPropertyAll(std::string_view name, const TVariant& value) = 0;
    // Clears every child's updated flag and asks the children that are or were visible for
    // their reports.
    virtual void EndFrame(bool forceOld, bool forceNew) = 0;
    // Kept and given to every child, present and future.
    virtual void SetOwner(IWidgetOwner* owner) = 0;
    virtual void DetachAll() = 0;
    // Since the last update pass a child was added or removed, or a child reported.
    virtual bool GetChanged() const = 0;
};

} // namespace glint
