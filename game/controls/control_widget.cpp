/*
 * Turns raw mouse and key messages into calls by button and moves of the focus, and gives derived
 * controls their hit test, hover test and press handling. MouseEvent brings the point into local
 * coordinates and calls the virtual mouse methods, whose overrides can use StartPress, EndsPress
 * and EndPress around the shared m_pressed flag. Keys go to the focused child first and fall back
 * to the group. The window, event handler and engine are reached through the owner, so the helpers
 * that need them must cope with having none.
 */
#include "game/controls/control_widget.h"

#include "engine/core/engine_iface.h"
#include "engine/core/messages.h"
#include "engine/foundation/convert.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/core/window.h"

namespace glint {

// Keeps the low 16 bits of each coordinate and reads them as signed: 65526 becomes -10, while 300
// stays 300.
TPoint MessagePoint(TPoint point) noexcept
{
    return {static_cast<int16_t>(static_cast<uint16_t>(point.x)), static_cast<int16_t>(static_cast<uint16_t>(point.y))};
}

const TWidgetProperties& TControlWidget::ClassProperties()
{
    using W = TControlWidget;
    using When = TSaveWhen;
    // "width", "height", "enabled" and "tabstop" answer by name through the base table's rows.
    static const TWidgetPropertyTable<W> table(
        &TVisualGroupWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "width", &W::m_width, When::kAlways, 0},
            {{}, nullptr, nullptr, "height", &W::m_height, When::kAlways, 0},
            {{}, nullptr, nullptr, "enabled", &W::m_enabled, When::kNotDefault, false},
            {{}, nullptr, nullptr, "tabstop", &W::m_tabStop, When::kNotDefault, false},
            {{}, nullptr, nullptr, "maskwidget", &W::m_maskWidget, When::kNotDefault, ""},
        });
    return table;
}

void TControlWidget::Init()
{
    TVisualGroupWidget::Init();
    m_pressed = false;
    m_focused = false;
    m_focusedChild.Reset();
}

void TControlWidget::ReleaseReferences()
{
    m_focusedChild.Reset();
    DropParts();
    TVisualGroupWidget::ReleaseReferences();
}

void TControlWidget::SetOwner(IWidgetOwner* owner)
{
    // The group takes the owner first, because AttachParts overrides expect it to be set. Detach
    // goes the other way round and drops the parts before the group detaches.
    TVisualGroupWidget::SetOwner(owner);
    AttachParts();
}

void TControlWidget::Detach()
{
    m_focusedChild.Reset();
    DropParts();
    TVisualGroupWidget::Detach();
}

TRect TControlWidget::GetBounds() { return BoundsAt(GetAnchorLeftPx(), GetAnchorTopPx(), m_width, m_height); }

Ref<IWidget> TControlWidget::WidgetAt(TPoint point)
{
    // Children are asked first, so a child that answers for the point wins over the control around
    // it.
    if (Ref<IWidget> found = TVisualGroupWidget::WidgetAt(point)) return found;
    if (GetVisible() && GetMouseStop() && PointInside(point, false)) return Ref<IWidget>(static_cast<IWidget*>(this));
    return nullptr;
}

bool TControlWidget::PointInside(TPoint point, bool ignoreVisibility)
{
    if (!GetVisible() && !ignoreVisibility) return false;
    const double left = GetLeft();
    const double top = GetTop();
    // With left 10 and width 50, x values 10 and 60 are both inside and 61 is outside.
    if (point.x < left || point.x > left + m_width || point.y < top || point.y > top + m_height) return false;
    // During a nested test the rectangle alone decides, which ends the recursion.
    if (m_maskWidget.empty() || m_inMaskTest) return true;
    // The guard stops a mask path that leads back here ("." or "..") from testing forever.
    m_inMaskTest = true;
    const Ref<IWidget> mask = FindWidget(m_maskWidget);
    bool inside = true;
    // The mask is tested in coordinates relative to this control: with left 100, a point at x 130
    // reaches it as 30. Its visibility is ignored, so a hidden child can serve as a mask. A name
    // that finds nothing, or finds this control, leaves the rectangle's answer standing.
    if (mask && mask.Get() != static_cast<IWidget*>(this))
        inside = mask->PointInside(ShiftPoint(point, -int64_t{RoundHalfEven(left)}, -int64_t{RoundHalfEven(top)}), true);
    m_inMaskTest = false;
    return inside;
}

void TControlWidget::CaptureLost()
{
    TVisualGroupWidget::CaptureLost();
    // A press ends with its capture, so EndsPress turns down a release that arrives later.
    m_pressed = false;
}

void TControlWidget::FocusLost()
{
    TVisualGroupWidget::FocusLost();
    m_focused = false;
    // The child is moved out of the field before it is told, so its handler does not run while
    // this control still names it as focused.
    if (const Ref<IWidget> child = std::move(m_focusedChild)) child->FocusLost();
}

void TControlWidget::FocusGot()
{
    TVisualGroupWidget::FocusGot();
    m_focused = true;
}

bool TControlWidget::MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags)
{
    const TPoint local = ScreenToLocal(MessagePoint(point));
    switch (message) {
    case WM_MOUSEMOVE:
        return MouseMove(local, keyFlags);
    case WM_LBUTTONDOWN:
        return MouseDown(local, keyFlags, kLeftButton);
    case WM_RBUTTONDOWN:
        return MouseDown(local, keyFlags, kRightButton);
    case WM_MBUTTONDOWN:
        return MouseDown(local, keyFlags, kMiddleButton);
    case WM_LBUTTONUP:
        return MouseUp(local, keyFlags, kLeftButton);
    case WM_RBUTTONUP:
        return MouseUp(local, keyFlags, kRightButton);
    case WM_MBUTTONUP:
        return MouseUp(local, keyFlags, kMiddleButton);
    case WM_LBUTTONDBLCLK:
        return MouseDoubleClick(local, keyFlags, kLeftButton);
    case WM_RBUTTONDBLCLK:
        return MouseDoubleClick(local, keyFlags, kRightButton);
    case WM_MBUTTONDBLCLK:
        return MouseDoubleClick(local, keyFlags, kMiddleButton);
    default:
        return false;
    }
}

bool TControlWidget::MouseMove(TPoint, uintptr_t) { return false; }

bool TControlWidget::MouseDown(TPoint, uintptr_t, int button)
{
    // The press is still returned as unhandled when the focus moves, so a caller cannot tell from
    // the result that it did.
    if (!m_focused && GetTabStop() && button == kLeftButton)
        if (IWindow* window = Window()) window->SetFocus(this);
    return false;
}

bool TControlWidget::MouseUp(TPoint, uintptr_t, int) { return false; }

bool TControlWidget::MouseDoubleClick(TPoint, uintptr_t, int) { return false; }

int TControlWidget::FindNextTabStop(int index)
{
    const TWidgetCollection& children = *GetChildren();
    // An index of -1 starts at child 0 and an index of 2 at child 3. The search does not wrap
    // round to the start.
    for (int i = index + 1 < 0 ? 0 : index + 1; i < children.GetCount(); ++i) {
        IWidget* child = children.At(i);
        if (child->GetTabStop() && child->GetVisible()) return i;
    }
    return -1;
}

bool TControlWidget::KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData)
{
    if (m_focused) {
        TWidgetCollection& children = *GetChildren();
        // The focused child is chosen on the first key message after the focus arrives, not in
        // FocusGot, so until then no child has been told.
        if (!m_focusedChild) {
            if (const int first = FindNextTabStop(-1); first >= 0) {
                m_focusedChild = Ref<IWidget>(children.At(first));
                m_focusedChild->FocusGot();
            }
        }
        // The local reference keeps the child alive through its own handler, even if that handler
        // causes m_focusedChild to be reset.
        if (const Ref<IWidget> child = m_focusedChild) {
            if (child->KeyEvent(message, key, keyData)) return true;
            // Tab moves the focus on its release, so holding the key down does not run through the
            // children. A child that handles the message itself keeps the focus.
            if (children.GetCount() > 0 && key == VK_TAB && message == WM_KEYUP) {
                child->FocusLost();
                m_focusedChild.Reset();
                int at = -1;
                for (int i = 0; i < children.GetCount(); ++i)
                    if (children.At(i) == child.Get()) at = i;
                // With tab stops at 0 and 2, Tab on child 0 moves to 2. Tab on child 2 finds none,
                // leaves no child focused and passes the message to the group; the next key
                // message then starts again at child 0. A child no longer in the collection leaves
                // the index at -1, so the search begins at the front.
                if (const int next = FindNextTabStop(at); next >= 0) {
                    m_focusedChild = Ref<IWidget>(children.At(next));
                    m_focusedChild->FocusGot();
                    return true;
                }
            }
        }
    }
    return TVisualGroupWidget::KeyEvent(message, key, keyData);
}

IWindow* TControlWidget::Window()
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->GetWindow() : nullptr;
}

IEventHandler* TControlWidget::EventHandler()
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->GetEventHandler() : nullptr;
}

IEngine* TControlWidget::Engine()
{
    IWidgetOwner* owner = GetOwner();
    return owner ? owner->GetEngine() : nullptr;
}

void TControlWidget::SendEvent(int32_t code)
{
    if (IEventHandler* handler = EventHandler()) handler->OnWidgetEvent(this, code, 0);
}

bool TControlWidget::ShowStateImage(std::string_view name, bool visible)
{
    const Ref<IWidget> image = GetChild(TVariant(name));
    if (!image) return false;
    image->SetVisible(visible);
    if (visible) image->Resume();
    else image->Pause();
    return true;
}

bool TControlWidget::UpdateHover(bool& hover)
{
    IEngine* engine = Engine();
    if (!engine) return false;
    // Visibility counts here, so a control hidden under the pointer loses its hover at the next
    // test.
    const bool inside = PointInside(ScreenToLocal(engine->GetCursorPos()), false);
    if (inside == hover) return false;
    hover = inside;
    return true;
}

bool TControlWidget::StartPress(int button)
{
    if (button != kLeftButton || !m_enabled) return false;
    // The capture brings the release to this control even when the pointer has left it, so the
    // press can be ended.
    if (IWindow* window = Window()) window->SetCapture(this);
    m_pressed = true;
    return true;
}

void TControlWidget::EndPress()
{
    if (IWindow* window = Window()) window->ReleaseCapture();
    m_pressed = false;
}

} // namespace glint
