// The control stand-in of the screen tests: a box that may be a tab stop and stop the mouse,
// records the focus, capture, mouse and key events it gets into the journal, answers input as
// told, and takes the mouse capture on a left press and gives it back on the release.
// Type key "probe"; XML: "width", "height", "tabstop", "mousestop", "handles" (yes),
// "captures" (no).
#pragma once

#include <string_view>

#include "widgets/core/visual_widget.h"

namespace glint::test {

class TProbeWidget : public TSingleWidget {
public:
    static constexpr std::string_view kTypeKey = "probe";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    bool GetTabStop() const override { return m_tabStop; }
    void SetTabStop(bool tabStop) override { m_tabStop = tabStop; }
    bool GetEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    void CaptureLost() override;
    void FocusLost() override;
    void FocusGot() override;
    bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;
    void EndFrame(bool forceOld, bool forceNew) override;

    int endFrames = 0;

private:
    void Note(const std::string& event);

    bool m_tabStop = false;
    bool m_enabled = true;
    bool m_handles = true;
    bool m_captures = false;
};

// Registers the probe's type key once.
void RegisterProbeWidget();

} // namespace glint::test
