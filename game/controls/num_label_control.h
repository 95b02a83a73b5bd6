// TNumLabelControl ("NumLabelControl"): shows an integer (a score) in its first child, a text
// widget, with the digits grouped by the language's thousands separator. A new value is counted
// up or down to over time: within "maxincrementaldurationtime" milliseconds, and at least
// "minincrementalvaluepersecond" units a second; with "animation" off it shows at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TNumLabelControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "NumLabelControl";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;

    // One step of the count.
    void Update(int32_t dt) override;

    int32_t GetTargetValue() const { return m_target; }
    // The count starts again from the value shown now.
    void SetTargetValue(int32_t value);
    int32_t GetCurrentValue() const { return m_current; }
    bool GetAnimation() const { return m_animation; }
    // Switching it on shows the target at once.
    void SetAnimation(bool animation);
    bool GetAnimationComplete() const { return m_current == m_target; }
    int32_t GetMinSpeed() const { return m_minSpeed; }
    void SetMinSpeed(int32_t unitsPerSecond) { m_minSpeed = unitsPerSecond; }
    int32_t GetMaxDuration() const { return m_maxDuration; }
    void SetMaxDuration(int32_t milliseconds) { m_maxDuration = milliseconds; }

    void RefreshNumber();

protected:
    // The display, showing the value at once.
    void AttachParts() override;
    void DropParts() override { m_display.Reset(); }

private:
    int32_t m_target = 0;
    int32_t m_current = 0;
    bool m_animation = true;
    int32_t m_minSpeed = 0;    // units per second
    int32_t m_maxDuration = 0; // milliseconds
    int32_t m_elapsed = 0;     // milliseconds of the current count
    Ref<IWidget> m_display;
};

} // namespace glint
