// TLabelControl ("LabelControl"): a control that only shows "image_normal", or "image_selected"
// while the pointer is over it (and it is enabled). It sends no events.
#pragma once

#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TLabelControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "LabelControl";

    static constexpr int kStateNormal = 0;
    static constexpr int kStateSelected = 1;

    void Init() override;
    void SetOwner(IWidgetOwner* owner) override;
    // Group update, then the hover test against the engine's pointer.
    void Update(int32_t dt) override;

    void SetImageState(int state);
    int GetImageState() const { return m_imageState; }
    bool GetHover() const { return m_hover; }

private:
    // A disabled label leaves its images as they are.
    void RefreshImageState();

    bool m_hover = false;
    int m_imageState = kStateNormal;
};

} // namespace glint
