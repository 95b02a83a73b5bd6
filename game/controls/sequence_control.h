// TSequenceControl ("SequenceControl"): a slide show of its children, one step each in index
// order. Only the current step's child is shown and running; the next step comes when the step
// has lasted "step_duration_time" milliseconds (never, for 0 or less) or at a press of any
// mouse button. Past the last step it reports event 10, sequence finished, and goes on
// reporting it at each further press and, with a duration, at each update.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TSequenceControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "SequenceControl";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;
    // Every step is hidden and paused after loading, whatever its element said.
    void LoadFromStorage(IHierStorage* element) override;

    // The clock counts the time of the current step; a negative "currenttime" delays the first.
    void Update(int32_t dt) override;
    bool MouseDown(TPoint point, uintptr_t keys, int button) override;

    int32_t StepCount();
    // Past the last step: event 10, and nothing else changes.
    void GoToStep(int32_t index);
    int32_t GetCurrentStep() const { return m_currentStep; }
    int32_t GetStepDuration() const { return m_stepDuration; }
    void SetStepDuration(int32_t duration) { m_stepDuration = duration; }

private:
    int32_t m_stepDuration = 0; // milliseconds
    int32_t m_currentStep = -1; // -1: waiting for the first step
};

} // namespace glint
