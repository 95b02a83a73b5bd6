// TControlWidget ("Control"), the base of every input control: a visual group whose looks are
// its child widgets, with a size of its own, an enabled flag, a tab stop, an optional hit mask,
// keyboard focus among its own child controls and mouse messages split by kind and button.
// Controls report to their screen through IEventHandler with the codes of widget_events.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/core/group_widget.h"

namespace glint {

class IEventHandler;
class IWindow;

// A mouse message's point as the signed 16-bit coordinates the message packs. The engine hands
// them on as unsigned words, so a drag captured past the window's left or top edge would
// otherwise arrive as a point near 65535.
TPoint MessagePoint(TPoint point) noexcept;

// NOTE: the control's bounds are its own rectangle, not its children's: looks drawn outside
// the rectangle are not redrawn when they change. Data keeps a control's children inside it.
class TControlWidget : public TVisualGroupWidget {
public:
    static constexpr std::string_view kTypeKey = "Control";

    // Mouse buttons as the mouse operations number them.
    static constexpr int kLeftButton = 0;
    static constexpr int kRightButton = 1;
    static constexpr int kMiddleButton = 2;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;
    void ReleaseReferences() override;

    // --- IWidget
    // The group's, then AttachParts.
    void SetOwner(IWidgetOwner* owner) override;
    void Detach() override;
    double GetLeft() override { return TVisualWidget::GetLeft(); }
    double GetTop() override { return TVisualWidget::GetTop(); }
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    TRect GetBounds() override;
    bool GetEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool GetTabStop() const override { return m_tabStop; }
    void SetTabStop(bool tabStop) override { m_tabStop = tabStop; }
    Ref<IWidget> WidgetAt(TPoint point) override;
    // Edges included; a mask child refines the rectangle by its own hit test.
    bool PointInside(TPoint point, bool ignoreVisibility) override;
    void CaptureLost() override;
    void FocusLost() override;
    void FocusGot() override;
    bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;

    // --- The mouse, in the owner's coordinates; true when handled. Button 0 left, 1 right,
    // 2 middle. MouseDown here gives a tab-stop control the focus on the left button.
    virtual bool MouseMove(TPoint point, uintptr_t keys);
    virtual bool MouseDown(TPoint point, uintptr_t keys, int button);
    virtual bool MouseUp(TPoint point, uintptr_t keys, int button);
    virtual bool MouseDoubleClick(TPoint point, uintptr_t keys, int button);

    bool GetPressed() const { return m_pressed; }
    bool GetFocused() const { return m_focused; }
    IWidget* GetFocusedChild() const { return m_focusedChild.Get(); }
    const std::string& GetMaskWidgetName() const { return m_maskWidget; }
    void SetMaskWidgetName(std::string_view name) { m_maskWidget = std::string(name); }

    // The first visible tab-stop child from max(index + 1, 0) on; -1 when none.
    int FindNextTabStop(int index);

protected:
    // The parts a control finds among its children by name once it has its owner; DropParts
    // lets them go again (at Detach and ReleaseReferences).
    virtual void AttachParts() {}
    virtual void DropParts() {}
    void SetPressed(bool pressed) { m_pressed = pressed; }
    // Nothing without owner.
    IWindow* Window();
    IEventHandler* EventHandler();
    IEngine* Engine();
    // OnWidgetEvent(this, code, 0) to the owner's event handler, when there is one.
    void SendEvent(int32_t code);
    // The child of that name is shown and resumed, or hidden and paused; false without it.
    bool ShowStateImage(std::string_view name, bool visible);
    // The engine's pointer tested against the control: true when hover flipped. Without an
    // engine nothing changes.
    bool UpdateHover(bool& hover);
    // A left press on an enabled control: the window's capture taken and the control pressed.
    bool StartPress(int button);
    // Whether a release of the button ends a press the control took.
    bool EndsPress(int button) const { return m_pressed && button == kLeftButton; }
    // The capture released and the press over.
    void EndPress();

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_enabled = false;
    bool m_tabStop = false;
    std::string m_maskWidget;
    bool m_pressed = false;
    bool m_focused = false;
    Ref<IWidget> m_focusedChild;
    bool m_inMaskTest = false;
};

} // namespace glint
