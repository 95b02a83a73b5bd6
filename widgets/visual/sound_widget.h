// The sound widget: an invisible, timed widget that plays one of its own sound cues after a
// start delay and, when looping, again after each cycle delay once the sound has ended. Screens
// place it in their trees for ambient sounds and jingles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/core/abstract_widget.h"
#include "widgets/visual/phase_clock.h"

namespace glint {

class TSoundWidget : public TAbstractWidget {
public:
    static constexpr std::string_view kTypeKey = "sound_widget";
    enum TState : int32_t { kStartDelay = 0, kPlaying = 1, kCycleDelay = 2, kStopped = 3 };
    // A cue that cannot play (audio off, no free channel) is tried again this much later.
    static constexpr int32_t kRetryMs = 200;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    bool GetActive() const { return m_active; }
    int32_t GetState() const { return m_state; }
    AudioHandle GetChannel() const { return m_channel; }

    // Its own clock, then, while active, the state machine.
    void Update(int32_t dt) override;
    // Also stops the sound of the last play; a later Resume does not play it again.
    void Pause() override;
    // Plays again after the start delay.
    void Restart() override;
    // The cue through the widget's own PlaySound, at the cue's own volume and pan: playing when
    // it got a channel, else back to the start delay to try again kRetryMs later.
    void PlayNow();

private:
    std::optional<TPhaseChange> StepPhase();

    std::string m_resourceName; // a cue of the widget's own "sounds"
    bool m_loop = false;
    int32_t m_startDelayTime = 0;
    int32_t m_cycleDelayTime = 0;
    bool m_active = true;
    int32_t m_state = kStartDelay;
    AudioHandle m_channel = kNoAudioHandle;
};

} // namespace glint
