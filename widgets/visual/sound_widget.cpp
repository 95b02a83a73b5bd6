/*
 * Plays a sound after a start delay and, when looping, again after each cycle delay. Update runs
 * the phases while the widget is active; the delays are measured on the clock, but the end of a
 * play is found by asking the engine whether the channel still sounds. PlayNow picks the next
 * state itself, depending on whether a channel was obtained.
 */
#include "widgets/visual/sound_widget.h"

#include "engine/core/engine_iface.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TSoundWidget::ClassProperties()
{
    using W = TSoundWidget;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TAbstractWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "resourcename", &W::m_resourceName, When::kAlways, ""},
            {{}, nullptr, nullptr, "loop", &W::m_loop, When::kAlways, false},
            {{}, nullptr, nullptr, "startdelaytime", &W::m_startDelayTime, When::kAlways, 0},
            {{}, nullptr, nullptr, "cycledelaytime", &W::m_cycleDelayTime, When::kAlways, 0},
        });
    return table;
}

void TSoundWidget::PlayNow()
{
    m_channel = PlaySound(m_resourceName, false, 0, 100);
    if (m_channel != kNoAudioHandle) {
        m_state = kPlaying;
        return;
    }
    m_state = kStartDelay;
    // A sound that did not start sends the widget back to the start delay, with the clock set
    // kRetryMs short of its end, so that another attempt follows.
    SetCurrentTime(SaturatedInt32(int64_t{m_startDelayTime} - kRetryMs));
}

void TSoundWidget::Update(int32_t dt)
{
    TAbstractWidget::Update(dt);
    if (m_active) RunPhases(*this, [this] { return StepPhase(); });
}

std::optional<TPhaseChange> TSoundWidget::StepPhase()
{
    const int64_t t = GetCurrentTime();
    switch (m_state) {
    case kStartDelay:
        if (t < m_startDelayTime) return std::nullopt;
        PlayNow();
        return TPhaseChange{m_startDelayTime, kStartDelay};
    case kPlaying: {
        IWidgetOwner* owner = GetOwner();
        IEngine* engine = owner ? owner->GetEngine() : nullptr;
        // Without an engine the play counts as finished.
        if (engine && engine->IsChannelPlaying(m_channel)) return std::nullopt;
        if (m_loop) {
            m_state = kCycleDelay;
            // A play has no known length to take off the clock, so the cycle delay counts from 0
            // and the step rests here.
            SetCurrentTime(0);
        } else {
            m_active = false;
            m_state = kStopped;
        }
        return std::nullopt;
    }
    case kCycleDelay:
        if (t < m_cycleDelayTime) return std::nullopt;
        PlayNow();
        return TPhaseChange{m_cycleDelayTime, kCycleDelay};
    default:
        return std::nullopt;
    }
}

void TSoundWidget::Pause()
{
    TAbstractWidget::Pause();
    IWidgetOwner* owner = GetOwner();
    if (IEngine* engine = owner ? owner->GetEngine() : nullptr) engine->StopChannel(m_channel);
    // In the stopped state StepPhase rests. Left in kPlaying, the next Update would take the
    // silenced channel for a finished play and, with a loop, go on to repeat it.
    m_state = kStopped;
}

void TSoundWidget::Restart()
{
    TAbstractWidget::Restart();
    // A play that ended without a loop cleared this flag, and Update would skip the phases without
    // it.
    m_active = true;
    m_state = kStartDelay;
}

} // namespace glint
