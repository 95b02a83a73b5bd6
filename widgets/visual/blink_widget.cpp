/*
 * Fades an image's opacity between three levels over time. Update advances the clock and lets
 * RunPhases call StepPhase, which either sets the level for the current moment and rests, or moves
 * to the next state and reports the phase that ended. A blink is both periods together; after it
 * the widget stops, waits out the cycle delay or, when its count runs out, stops and is marked
 * dead. The loop count is used up as it runs, so the field holds what is left, not what was
 * loaded.
 */
#include "widgets/visual/blink_widget.h"

#include <algorithm>

#include "engine/services/attributes.h"

namespace glint {

namespace {

// Clamped before narrowing: 300 gives 255, where a plain cast would give 44.
uint8_t ClampedLevel(int64_t level) { return static_cast<uint8_t>(std::clamp<int64_t>(level, 0, 255)); }

} // namespace

const TWidgetProperties& TBlinkWidget::ClassProperties()
{
    using W = TBlinkWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // "loops_count" stores the running counter, so saving in mid-run writes the blinks left.
    static const TWidgetPropertyTable<W> table(
        &TImageWidget::ClassProperties(),
        {
            {"firstperiod", P::Get<&W::GetFirstPeriod>, P::Set<&W::SetFirstPeriod>, "firstperiod", &W::m_firstPeriod,
             When::kAlways, 1},
            {"secondperiod", P::Get<&W::GetSecondPeriod>, P::Set<&W::SetSecondPeriod>, "secondperiod",
             TStoreFunctions<W>{&W::LoadSecondPeriod, &W::SaveSecondPeriod}},
            {"start_transparentlevel", P::Get<&W::GetStartLevel>, P::Set<&W::SetStartLevel>, "start_transparentlevel",
             &W::m_startLevel, When::kAlways, 0},
            {"peak_transparentlevel", P::Get<&W::GetPeakLevel>, P::Set<&W::SetPeakLevel>, "peak_transparentlevel",
             &W::m_peakLevel, When::kAlways, 0},
            {"end_transparentlevel", P::Get<&W::GetEndLevel>, P::Set<&W::SetEndLevel>, "end_transparentlevel",
             TStoreFunctions<W>{&W::LoadEndLevel, &W::SaveEndLevel}},
            {"startdelaytime", P::Get<&W::GetStartDelayTime>, P::Set<&W::SetStartDelayTime>, "startdelaytime",
             &W::m_startDelayTime, When::kAlways, 0},
            {"cycledelaytime", P::Get<&W::GetCycleDelayTime>, P::Set<&W::SetCycleDelayTime>, "cycledelaytime",
             &W::m_cycleDelayTime, When::kAlways, 0},
            {"loop", P::Get<&W::GetLoop>, P::Set<&W::SetLoop>, "loop", &W::m_loop, When::kAlways, false},
            {{}, nullptr, nullptr, "loops_count", &W::m_loopsCount, When::kNotDefault, 0},
            {"stoponfirst", P::Get<&W::GetStopOnFirst>, P::Set<&W::SetStopOnFirst>, "stoponfirst", &W::m_stopOnFirst,
             When::kAlways, false},
        });
    return table;
}

// The second period and the end level default to the first period and the start level, which
// their rows follow.
void TBlinkWidget::LoadSecondPeriod(TBlinkWidget& widget, IHierStorage* element, std::string_view key)
{
    widget.m_secondPeriod = ReadIntAttr(element, key, widget.m_firstPeriod);
}

void TBlinkWidget::SaveSecondPeriod(TBlinkWidget& widget, IHierStorage* element, std::string_view key)
{
    // Passes true even when the value equals the first period, unlike the row for the loop count,
    // which is kept only when not 0.
    WriteIntAttr(element, key, widget.m_secondPeriod, true);
}

void TBlinkWidget::LoadEndLevel(TBlinkWidget& widget, IHierStorage* element, std::string_view key)
{
    widget.m_endLevel = ClampedLevel(ReadIntAttr(element, key, widget.m_startLevel));
}

void TBlinkWidget::SaveEndLevel(TBlinkWidget& widget, IHierStorage* element, std::string_view key)
{
    WriteIntAttr(element, key, widget.m_endLevel, true);
}

void TBlinkWidget::SetLoop(bool loop)
{
    m_loop = loop;
    // The clock and the loop count are left as they are; only the state and the active flag
    // change.
    if (loop && m_state == kStopped) {
        m_state = kStartDelay;
        m_active = true;
    }
}

void TBlinkWidget::Update(int32_t dt)
{
    TImageWidget::Update(dt);
    if (m_active) RunPhases(*this, [this] { return StepPhase(); });
}

void TBlinkWidget::Stop()
{
    m_active = false;
    m_state = kStopped;
    // Sets the final level itself, as no phase runs once the widget is inactive.
    SetTransparentLevel(m_stopOnFirst ? m_startLevel : m_endLevel);
}

std::optional<TPhaseChange> TBlinkWidget::StepPhase()
{
    const int64_t t = GetCurrentTime();
    switch (m_state) {
    case kStartDelay:
        SetTransparentLevel(m_startLevel);
        if (t < m_startDelayTime) return std::nullopt;
        m_state = kBlinking;
        return TPhaseChange{m_startDelayTime, kStartDelay};
    case kBlinking: {
        // Summed in 64 bits, since two long periods together can pass the 32-bit range.
        const int64_t blink = int64_t{m_firstPeriod} + m_secondPeriod;
        if (t >= blink) {
            if (!m_loop) {
                Stop();
                return std::nullopt;
            }
            m_state = kCycleDelay;
            // A count of 3 goes to 2, 1 and 0, so the widget dies at the end of its third blink. A
            // count of 0 skips the decrement and never runs out. Stop replaces the cycle-delay
            // state set just above.
            if (m_loopsCount > 0 && --m_loopsCount == 0) {
                Stop();
                SetDead(true);
                return std::nullopt;
            }
            return TPhaseChange{blink, kBlinking};
        }
        // 64 bits: a long period times a level span passes 2^31.
        const int64_t now = std::max<int64_t>(t, 0);
        int64_t level;
        // From 0 to a peak of 200 over 100 ms, 25 ms gives 50. Then, falling to 100 over 200 ms,
        // 150 ms gives 200 + 50 * -100 / 200 = 175. Time from 0 up and below the first period
        // means that period is above 0, so the division is valid.
        if (now < m_firstPeriod) level = m_startLevel + now * (int64_t{m_peakLevel} - m_startLevel) / m_firstPeriod;
        else if (m_secondPeriod > 0)
            level = m_peakLevel + (now - m_firstPeriod) * (int64_t{m_endLevel} - m_peakLevel) / m_secondPeriod;
        else level = m_endLevel;
        SetTransparentLevel(ClampedLevel(level));
        return std::nullopt;
    }
    case kCycleDelay:
        // The wait shows the start level, so an end level that differs from it gives way as soon
        // as the delay begins.
        SetTransparentLevel(m_startLevel);
        if (t < m_cycleDelayTime) return std::nullopt;
        m_state = kBlinking;
        return TPhaseChange{m_cycleDelayTime, kCycleDelay};
    default:
        return std::nullopt;
    }
}

} // namespace glint
