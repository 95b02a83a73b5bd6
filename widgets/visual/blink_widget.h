// An image that blinks by animating its opacity: from a start level up (or down) to a peak
// level over the first period, then to an end level over the second, after a start delay and,
// when looping, again after each cycle delay, for a number of blinks or for ever.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "widgets/visual/image_widget.h"
#include "widgets/visual/phase_clock.h"

namespace glint {

class TBlinkWidget : public TImageWidget {
public:
    static constexpr std::string_view kTypeKey = "blink_widget";
    enum TState : int32_t { kStartDelay = 0, kBlinking = 1, kCycleDelay = 2, kStopped = 3 };

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    bool GetLoop() const { return m_loop; }
    // Switched on, a stopped widget blinks again from its start delay.
    void SetLoop(bool loop);
    bool GetActive() const { return m_active; }
    int32_t GetState() const { return m_state; }
    int32_t GetLoopsCount() const { return m_loopsCount; }

    int32_t GetFirstPeriod() const { return m_firstPeriod; }
    void SetFirstPeriod(int32_t ms) { m_firstPeriod = ms; }
    int32_t GetSecondPeriod() const { return m_secondPeriod; }
    void SetSecondPeriod(int32_t ms) { m_secondPeriod = ms; }
    uint8_t GetStartLevel() const { return m_startLevel; }
    void SetStartLevel(uint8_t level) { m_startLevel = level; }
    uint8_t GetPeakLevel() const { return m_peakLevel; }
    void SetPeakLevel(uint8_t level) { m_peakLevel = level; }
    uint8_t GetEndLevel() const { return m_endLevel; }
    void SetEndLevel(uint8_t level) { m_endLevel = level; }
    int32_t GetStartDelayTime() const { return m_startDelayTime; }
    void SetStartDelayTime(int32_t ms) { m_startDelayTime = ms; }
    int32_t GetCycleDelayTime() const { return m_cycleDelayTime; }
    void SetCycleDelayTime(int32_t ms) { m_cycleDelayTime = ms; }
    bool GetStopOnFirst() const { return m_stopOnFirst; }
    void SetStopOnFirst(bool stopOnFirst) { m_stopOnFirst = stopOnFirst; }

    // Its own clock, then, while active, the state machine. There is no restart of its own: a
    // restarted blink goes on from the state it was in.
    void Update(int32_t dt) override;

private:
    static void LoadSecondPeriod(TBlinkWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveSecondPeriod(TBlinkWidget& widget, IHierStorage* element, std::string_view key);
    static void LoadEndLevel(TBlinkWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveEndLevel(TBlinkWidget& widget, IHierStorage* element, std::string_view key);

    std::optional<TPhaseChange> StepPhase();
    // Inactive and stopped at the start or the end level.
    void Stop();

    int32_t m_firstPeriod = 1;
    int32_t m_secondPeriod = 1;
    uint8_t m_startLevel = 0;
    uint8_t m_peakLevel = 0;
    uint8_t m_endLevel = 0;
    int32_t m_startDelayTime = 0;
    int32_t m_cycleDelayTime = 0;
    bool m_loop = false;
    int32_t m_loopsCount = 0; // with loop: blinks left before the widget dies; 0 for ever
    bool m_stopOnFirst = false;
    bool m_active = true;
    int32_t m_state = kStartDelay;
};

} // namespace glint
