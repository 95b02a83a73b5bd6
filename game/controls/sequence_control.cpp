/*
 * Runs its children as steps, with m_currentStep as the position and the control's own clock as
 * the time spent in the step. Loading hides and pauses them all; after that GoToStep stops one
 * child and starts the next. Both Update and MouseDown advance by asking for the step after the
 * current one.
 */
#include "game/controls/sequence_control.h"

#include "widgets/core/widget_events.h"

namespace glint {

const TWidgetProperties& TSequenceControl::ClassProperties()
{
    using W = TSequenceControl;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(&TControlWidget::ClassProperties(),
                                               {
                                                   {"step_duration_time", P::Get<&W::GetStepDuration>,
                                                    P::Set<&W::SetStepDuration>, "step_duration_time",
                                                    &W::m_stepDuration, When::kAlways, 0},
                                               });
    return table;
}

void TSequenceControl::Init()
{
    TControlWidget::Init();
    m_currentStep = -1;
}

void TSequenceControl::LoadFromStorage(IHierStorage* element)
{
    TControlWidget::LoadFromStorage(element);
    for (int32_t i = 0; i < StepCount(); ++i) {
        if (const Ref<IWidget> step = GetChild(TVariant(i))) {
            step->SetVisible(false);
            step->Pause();
        }
    }
}

int32_t TSequenceControl::StepCount() { return GetChildren()->GetCount(); }

void TSequenceControl::GoToStep(int32_t index)
{
    // m_currentStep stays on the last step, so each later request ends here again and repeats the
    // event.
    if (index >= StepCount()) {
        SendEvent(kEventSequenceFinished);
        return;
    }
    if (index == m_currentStep) return;
    if (const Ref<IWidget> current = GetChild(TVariant(m_currentStep))) {
        current->SetVisible(false);
        current->Pause();
    }
    m_currentStep = index;
    if (const Ref<IWidget> next = GetChild(TVariant(index))) {
        // The clock restarts with the step, so the duration is measured from the moment its child
        // appears.
        SetCurrentTime(0);
        next->SetVisible(true);
        next->Restart();
    }
}

void TSequenceControl::Update(int32_t dt)
{
    TControlWidget::Update(dt);
    // A clock starting at -500 holds back step 0 until it reaches 0.
    if (m_currentStep < 0 && GetCurrentTime() >= 0) GoToStep(0);
    if (StepCount() > 0 && m_stepDuration > 0 && GetCurrentTime() >= m_stepDuration) GoToStep(m_currentStep + 1);
}

bool TSequenceControl::MouseDown(TPoint point, uintptr_t keys, int button)
{
    const bool handled = TControlWidget::MouseDown(point, keys, button);
    // The press advances whether or not the base class handled it. During the initial delay -1 + 1
    // gives step 0, so a press starts the show early.
    GoToStep(m_currentStep + 1);
    return handled;
}

} // namespace glint
