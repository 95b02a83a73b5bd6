/*
 * Turns a checked flag, a hover flag and the base's enabled flag into one of six child images. A
 * new owner, a hover flip, SetEnabled, SetChecked and a click each lead to RefreshImageState,
 * which picks the state, and on to SetImageState, which shows the child for it. A press only
 * starts a capture; the box toggles on the release.
 */
#include "game/controls/check_box_control.h"

#include "widgets/core/widget_events.h"

namespace glint {

const TWidgetProperties& TCheckBoxControl::ClassProperties()
{
    using W = TCheckBoxControl;
    using P = TPropertyAccess<W>;
    static const TWidgetPropertyTable<W> table(&TControlWidget::ClassProperties(),
                                               {
                                                   {"CheckBoxState", P::Get<&W::GetChecked>, P::Set<&W::SetChecked>},
                                               });
    return table;
}

void TCheckBoxControl::Init()
{
    TControlWidget::Init();
    m_checked = false;
    m_hover = false;
}

void TCheckBoxControl::SetOwner(IWidgetOwner* owner)
{
    TControlWidget::SetOwner(owner);
    RefreshImageState();
}

void TCheckBoxControl::Update(int32_t dt)
{
    TControlWidget::Update(dt);
    // Refreshing only when the hover flips keeps the images from being hidden, paused and resumed
    // again on every update.
    if (UpdateHover(m_hover)) RefreshImageState();
}

void TCheckBoxControl::SetEnabled(bool enabled)
{
    TControlWidget::SetEnabled(enabled);
    RefreshImageState();
}

void TCheckBoxControl::SetChecked(bool checked)
{
    m_checked = checked;
    RefreshImageState();
}

void TCheckBoxControl::RefreshImageState()
{
    // Disabled comes before hover, so a disabled box shows no selected look under the pointer.
    // Checked, enabled and hovered gives kCheckSelected, 5.
    if (!GetEnabled()) SetImageState(m_checked ? kCheckDisabled : kUncheckDisabled);
    else if (m_hover) SetImageState(m_checked ? kCheckSelected : kUncheckSelected);
    else SetImageState(m_checked ? kCheckNormal : kUncheckNormal);
}

void TCheckBoxControl::SetImageState(int state)
{
    m_imageState = state;
    (void)ShowStateImage("image_check_normal", false);
    // The result tells whether the child exists, which decides the fallback below: state 5 without
    // "image_check_selected" shows "image_check_normal". Hiding all six first leaves at most one
    // showing.
    const bool checkSelected = ShowStateImage("image_check_selected", false);
    const bool checkDisabled = ShowStateImage("image_check_disabled", false);
    (void)ShowStateImage("image_uncheck_normal", false);
    const bool uncheckSelected = ShowStateImage("image_uncheck_selected", false);
    const bool uncheckDisabled = ShowStateImage("image_uncheck_disabled", false);
    switch (state) {
    case kUncheckDisabled:
        (void)ShowStateImage(uncheckDisabled ? "image_uncheck_disabled" : "image_uncheck_normal", true);
        break;
    case kCheckDisabled:
        (void)ShowStateImage(checkDisabled ? "image_check_disabled" : "image_check_normal", true);
        break;
    case kUncheckNormal:
        (void)ShowStateImage("image_uncheck_normal", true);
        break;
    case kUncheckSelected:
        (void)ShowStateImage(uncheckSelected ? "image_uncheck_selected" : "image_uncheck_normal", true);
        break;
    case kCheckNormal:
        (void)ShowStateImage("image_check_normal", true);
        break;
    case kCheckSelected:
        (void)ShowStateImage(checkSelected ? "image_check_selected" : "image_check_normal", true);
        break;
    default:
        break;
    }
}

bool TCheckBoxControl::MouseDown(TPoint, uintptr_t, int button) { return StartPress(button); }

bool TCheckBoxControl::MouseUp(TPoint point, uintptr_t, int button)
{
    if (!EndsPress(button)) return false;
    // Held because the event's receiver may let go of this control, and EndPress still uses it
    // afterwards.
    const Ref<IWidget> self(static_cast<IWidget*>(this));
    // A release off the box leaves the check as it was, but still ends the press and counts as
    // handled.
    if (PointInside(point, false)) {
        m_checked = !m_checked;
        RefreshImageState();
        SendEvent(kEventCheckToggled);
    }
    EndPress();
    return true;
}

} // namespace glint
