/*
 * Maps a position in a range to the place of a slider along a bar, and back. SetPosition snaps the
 * value, holds it in the range, places the slider and reports a change; dragging and keys both go
 * through it. MouseDown records where the slider was gripped, MouseMove turns the pointer into a
 * position, and MouseUp ends the press. The slider images follow the pressed state, so they are
 * updated after it has changed.
 */
#include "game/controls/track_bar_control.h"

#include <cmath>

#include "engine/core/messages.h"
#include "engine/foundation/convert.h"
#include "widgets/core/widget_events.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/core/window.h"

namespace glint {

const TWidgetProperties& TTrackBarControl::ClassProperties()
{
    using W = TTrackBarControl;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            {"position", P::Get<&W::GetPosition>, P::Set<&W::SetPosition>},
            {"min", P::Get<&W::GetMin>, P::Set<&W::SetMin>, "min", &W::m_min, When::kAlways, 0},
            {"max", P::Get<&W::GetMax>, P::Set<&W::SetMax>, "max", &W::m_max, When::kAlways, 0},
            {"frequency", P::Get<&W::GetFrequency>, P::Set<&W::SetFrequency>, "frequency", &W::m_frequency,
             When::kNotDefault, 0},
            {"vertical", P::Get<&W::GetVertical>, P::Set<&W::SetVertical>, "vertical", &W::m_vertical,
             When::kNotDefault, false},
            {"slidervisible", [](W& w) { return w.GetSliderVisible(); },
             [](W& w, const TVariant& v) {
                 // A value that does not convert to a bool leaves the slider as it is.
                 if (const std::optional<bool> visible = v.ToBool()) w.SetSliderVisible(*visible);
             }},
        });
    return table;
}

void TTrackBarControl::Init()
{
    TControlWidget::Init();
    m_position = 0;
    m_frequency = 1;
}

void TTrackBarControl::LoadFromStorage(IHierStorage* element)
{
    TControlWidget::LoadFromStorage(element);
    // Passes the loaded value through the setter, which raises 0 or less to 1: SetPosition and
    // MouseMove divide by the frequency.
    SetFrequency(m_frequency);
}

void TTrackBarControl::AttachParts() { m_slider = GetChild(TVariant("image_slider")); }

bool TTrackBarControl::GetTabStop() const { return TControlWidget::GetTabStop() && GetVisible() && GetEnabled(); }

void TTrackBarControl::SetFrequency(int32_t frequency) { m_frequency = frequency < 1 ? 1 : frequency; }

// Needs a slider, which the callers check first. The result is zero or negative when the slider is
// as long as the bar or longer.
int32_t TTrackBarControl::Travel()
{
    return m_vertical ? GetHeight() - m_slider->GetHeight() : GetWidth() - m_slider->GetWidth();
}

void TTrackBarControl::SetPosition(int32_t position)
{
    // Held in 64 bits, because the nearest multiple of the step may lie beyond 32 bits before the
    // ends are applied.
    int64_t snapped = position;
    // Steps are counted from 0, not from the minimum. With a range of 0 to 17 and a frequency of
    // 10, 13 becomes 10, while 16 becomes 20 and is then held to 17. A position outside the range
    // goes straight to the nearer end.
    if (position >= m_min && position <= m_max)
        snapped = int64_t{m_frequency} * RoundHalfEven(static_cast<double>(position) / m_frequency);
    // A step that does not divide the range can snap past either end: the ends hold.
    if (snapped < m_min) snapped = m_min;
    else if (snapped > m_max) snapped = m_max;
    const bool changed = snapped != m_position;
    m_position = static_cast<int32_t>(snapped);
    // The slider is placed even when the position is unchanged, which puts it right after a new
    // range or size. Equal ends would divide by zero. With a range of 0 to 10 and a travel of 200,
    // position 5 gives 100.
    if (m_slider && m_max != m_min) {
        const double along = static_cast<double>(int64_t{Travel()} * (int64_t{m_position} - m_min)) /
                             static_cast<double>(int64_t{m_max} - m_min);
        if (m_vertical) m_slider->SetAnchorTop(along);
        else m_slider->SetAnchorLeft(along);
    }
    if (changed && GetOwner()) SendEvent(kEventTrackPosition);
}

bool TTrackBarControl::MouseDown(TPoint point, uintptr_t, int button)
{
    if (button != kLeftButton || !m_slider) return false;
    const double at = m_vertical ? point.y - RoundHalfEven(GetTop()) : point.x - RoundHalfEven(GetLeft());
    const double start = m_vertical ? m_slider->GetAnchorTop() : m_slider->GetAnchorLeft();
    const int32_t length = m_vertical ? m_slider->GetHeight() : m_slider->GetWidth();
    // Just the axis of travel is compared, and a press beside the slider is left unhandled instead
    // of moving it there.
    if (at < start || at > start + length) return false;
    // With the capture set, the drag goes on when the pointer leaves the bar.
    if (IWindow* window = Window()) window->SetCapture(this);
    SetPressed(true);
    // MouseMove subtracts this offset, so the slider does not jump its edge to the pointer when
    // the drag begins.
    m_grabOffset = RoundHalfEven(at - start);
    UpdateSliderImages();
    return true;
}

bool TTrackBarControl::MouseMove(TPoint point, uintptr_t)
{
    if (!GetPressed() || !m_slider) return false;
    const int32_t travel = Travel();
    double along = m_vertical ? (int64_t{point.y} - m_grabOffset) - GetTop() : (int64_t{point.x} - m_grabOffset) - GetLeft();
    // The upper limit comes first and 0 last, so a negative travel also ends at 0.
    if (along > travel) along = travel;
    if (along < 0) along = 0;
    if (travel > 0) {
        // The reverse of the placing in SetPosition. With a range of 0 to 10, a travel of 200 and
        // a frequency of 5, 110 gives 5.5, which snaps to 5. A bar without travel skips this and
        // keeps its position.
        const double value = along * (static_cast<double>(m_max) - m_min) / travel + m_min;
        const double snapped = static_cast<double>(m_frequency) * RoundHalfEvenToDouble(value / m_frequency);
        // A value that does not fit 32 bits yields nothing, and the position stays.
        const std::optional<int32_t> position = RoundHalfEvenChecked(snapped);
        if (position && *position != m_position) SetPosition(*position);
    }
    if (m_max != m_min) {
        // The slider follows the pointer smoothly; SetPosition has put it on the step before.
        if (m_vertical) m_slider->SetAnchorTop(along);
        else m_slider->SetAnchorLeft(along);
    }
    return true;
}

bool TTrackBarControl::MouseUp(TPoint, uintptr_t, int button)
{
    if (!EndsPress(button)) return false;
    // The press must end before the images are updated, since they are chosen by GetPressed.
    EndPress();
    UpdateSliderImages();
    return true;
}

bool TTrackBarControl::KeyEvent(uint32_t message, uintptr_t key, intptr_t)
{
    if (!GetFocused() || message != WM_KEYDOWN) return false;
    const int32_t before = m_position;
    // In 64 bits, so that adding or subtracting the step cannot overflow before the result is
    // saturated.
    const int64_t step = m_frequency;
    switch (key) {
    case VK_END:
        if (m_position < m_max) SetPosition(m_max);
        break;
    case VK_HOME:
        if (m_position > m_min) SetPosition(m_min);
        break;
    case VK_LEFT:
    case VK_UP:
        // The comparison pairs the key with the axis: Up counts on a vertical bar and Left on a
        // horizontal one. From 17 in a range of 0 to 17 with a frequency of 10, the step goes to
        // 7, which snaps to 10.
        if ((key == VK_UP) == m_vertical && m_position > m_min) SetPosition(SaturatedInt32(m_position - step));
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if ((key == VK_DOWN) == m_vertical && m_position < m_max) SetPosition(SaturatedInt32(m_position + step));
        break;
    default:
        break;
    }
    // A key that moved nothing, such as End at the maximum, is reported as unhandled.
    if (m_position == before) return false;
    UpdateSliderImages();
    return true;
}

void TTrackBarControl::UpdateSliderImages()
{
    IWidgetCollection* parts = m_slider ? m_slider->GetWidgets() : nullptr;
    if (!parts || parts->GetCount() == 0) return;
    const Ref<IWidget> normal = parts->GetWidgetByName("image_slidernormal");
    const Ref<IWidget> selected = parts->GetWidgetByName("image_sliderselected");
    // The normal image gives way during a press only if there is a selected one to replace it;
    // alone it stays visible.
    if (selected) {
        selected->SetVisible(GetPressed());
        if (normal) normal->SetVisible(!GetPressed());
    } else if (normal) {
        normal->SetVisible(true);
    }
}

TVariant TTrackBarControl::GetSliderVisible() { return m_slider ? TVariant(m_slider->GetVisible()) : TVariant::Null(); }

void TTrackBarControl::SetSliderVisible(bool visible)
{
    if (m_slider) m_slider->SetVisible(visible);
}

} // namespace glint
