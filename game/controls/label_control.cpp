/*
 * Shows one of two child images depending on whether the pointer is over the enabled control,
 * choosing again when the owner is set and when the hover test in Update returns true.
 */
#include "game/controls/label_control.h"

namespace glint {

void TLabelControl::Init()
{
    TControlWidget::Init();
    m_hover = false;
    m_imageState = kStateNormal;
}

void TLabelControl::SetOwner(IWidgetOwner* owner)
{
    TControlWidget::SetOwner(owner);
    RefreshImageState();
}

void TLabelControl::Update(int32_t dt)
{
    TControlWidget::Update(dt);
    if (UpdateHover(m_hover)) RefreshImageState();
}

void TLabelControl::RefreshImageState()
{
    if (GetEnabled()) SetImageState(m_hover ? kStateSelected : kStateNormal);
}

void TLabelControl::SetImageState(int state)
{
    m_imageState = state;
    (void)ShowStateImage("image_normal", false);
    // Both images are hidden before one is shown, so the two never overlap; without
    // "image_selected" the normal image serves both states.
    const bool hasSelected = ShowStateImage("image_selected", false);
    if (state == kStateNormal) (void)ShowStateImage("image_normal", true);
    else if (state == kStateSelected) (void)ShowStateImage(hasSelected ? "image_selected" : "image_normal", true);
}

} // namespace glint
