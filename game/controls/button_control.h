// TButtonControl ("ButtonControl"): a push button that shows "image_normal", "image_selected"
// (pointer over it) or "image_disabled", plays "sound_buttonclick" on press and release, and on
// a release over it either does its built-in action ("actiontype": "url", "run_file",
// "showgamescreen", "closegamescreen") or reports a click (event 1) to its screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TButtonControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "ButtonControl";

    // The image states; kStateNone until the owner is set (no image shown yet).
    static constexpr int kStateNormal = 0;
    static constexpr int kStateSelected = 1;
    static constexpr int kStateDisabled = 2;
    static constexpr int kStateNone = 3;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;
    // The action type is compared lower-cased.
    void LoadFromStorage(IHierStorage* element) override;

    void SetOwner(IWidgetOwner* owner) override;
    // Group update, then the hover test against the engine's pointer.
    void Update(int32_t dt) override;
    void SetEnabled(bool enabled) override;
    bool MouseDown(TPoint point, uintptr_t keys, int button) override;
    bool MouseUp(TPoint point, uintptr_t keys, int button) override;

    virtual void SetImageState(int state);
    virtual void RefreshImageState();
    void ShowTargetScreen();
    void DoButtonAction();

    int GetImageState() const { return m_imageState; }
    bool GetHover() const { return m_hover; }
    const std::string& GetActionType() const { return m_actionType; }

private:
    std::string m_actionType;
    std::string m_screenParams; // \name=value pairs
    std::string m_targetScreen;
    std::string m_address;
    std::string m_file;
    bool m_hover = false;
    int m_imageState = kStateNone;
};

} // namespace glint
