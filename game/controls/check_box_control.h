// TCheckBoxControl ("CheckBoxControl"): a box the player ticks and unticks with the left
// button, in six looks (checked or not, each normal, selected or disabled). A toggle by the
// player reports event 2; the "CheckBoxState" property reads and writes the state silently.
#pragma once

#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TCheckBoxControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "CheckBoxControl";

    // The image states: disabled, enabled without and with the pointer over it; even states
    // unchecked, odd ones checked.
    static constexpr int kUncheckDisabled = 0;
    static constexpr int kCheckDisabled = 1;
    static constexpr int kUncheckNormal = 2;
    static constexpr int kUncheckSelected = 3;
    static constexpr int kCheckNormal = 4;
    static constexpr int kCheckSelected = 5;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;

    void SetOwner(IWidgetOwner* owner) override;
    // Group update, then the hover test against the engine's pointer.
    void Update(int32_t dt) override;
    void SetEnabled(bool enabled) override;
    bool MouseDown(TPoint point, uintptr_t keys, int button) override;
    bool MouseUp(TPoint point, uintptr_t keys, int button) override;

    bool GetChecked() const { return m_checked; }
    // Refreshes the images; no event.
    void SetChecked(bool checked);
    void RefreshImageState();
    void SetImageState(int state);
    int GetImageState() const { return m_imageState; }
    bool GetHover() const { return m_hover; }

private:
    bool m_checked = false;
    bool m_hover = false;
    int m_imageState = kUncheckDisabled;
};

} // namespace glint
