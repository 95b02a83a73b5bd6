/*
 * Drives a target widget from the scenario's clock. Each update runs the base update first, then
 * reads the clock and sets the target's level, and for a move its anchors, by linear
 * interpolation. SetTarget saves the level the target came with; FinishScenario, reached from
 * Update past the end or from Detach, puts it back and lets go of the target.
 */
#include "widgets/scenarios/transparent_scenario.h"

#include <algorithm>

namespace glint {

// --- TTransparentScenario -----------------------------------------------------------------------

const TWidgetProperties& TTransparentScenario::ClassProperties()
{
    using W = TTransparentScenario;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TScenario::ClassProperties(),
        {
            {{}, nullptr, nullptr, "start_trans_level", &W::m_startTransLevel, When::kAlways, 255},
            {{}, nullptr, nullptr, "end_trans_level", &W::m_endTransLevel, When::kAlways, 255},
            {{}, nullptr, nullptr, "makeinvisible", &W::m_makeInvisible, When::kAlways, false},
            {"widget", [](W& w) { return TVariant(w.m_target); },
             [](W& w, const TVariant& v) { w.SetTarget(v.ObjectAs<IWidget>()); }},
        });
    return table;
}

void TTransparentScenario::SetTransLevels(uint8_t start, uint8_t end)
{
    m_startTransLevel = start;
    m_endTransLevel = end;
}

uint8_t TTransparentScenario::LevelAt(int32_t time) const
{
    // From 255 to 0 over 1000 ms, time 250 gives 255 + (-63750 / 1000) = 255 - 63 = 192. During a
    // start delay the time is negative: at -250 the sum is 318, which the clamp holds at 255. The
    // time to live must not be 0 here; both callers rule that out.
    const int64_t start = m_startTransLevel;
    const int64_t level = start + (int64_t{m_endTransLevel} - start) * time / GetTimeToLive();
    return static_cast<uint8_t>(std::clamp<int64_t>(level, 0, 255));
}

void TTransparentScenario::SetTarget(Ref<IWidget> target)
{
    // NOTE: the old target belongs to its own container: detaching it would cut it off there.
    if (m_target) m_target->SetTransparentLevel(m_savedLevel);
    m_target = std::move(target);
    if (!m_target) return;
    // Read after the old target was restored, so that giving the same widget again saves its own
    // level and not a half-faded one.
    m_savedLevel = m_target->GetTransparentLevel();
    if (GetTimeToLive() != 0) m_target->SetTransparentLevel(LevelAt(GetCurrentTime()));
}

void TTransparentScenario::Update(int32_t dt)
{
    TScenario::Update(dt);
    const int32_t time = GetCurrentTime();
    const int32_t timeToLive = GetTimeToLive();
    if (m_target && time > 0 && time < timeToLive) m_target->SetTransparentLevel(LevelAt(time));
    if (time > timeToLive) {
        FinishScenario();
        SetDead(true);
    }
}

void TTransparentScenario::FinishScenario()
{
    if (!m_target) return;
    // The local reference keeps the widget for the calls below while the scenario gives up its
    // own, so a finish from Detach after one from Update finds no target.
    const Ref<IWidget> target = std::move(m_target);
    target->SetTransparentLevel(m_savedLevel);
    if (m_makeInvisible) target->SetVisible(false);
}

void TTransparentScenario::Detach()
{
    FinishScenario();
    TScenario::Detach();
}

void TTransparentScenario::ReleaseReferences()
{
    // Only the reference goes; unlike Detach, this does not restore the level.
    m_target.Reset();
    TScenario::ReleaseReferences();
}

// --- TMoveScenario ------------------------------------------------------------------------------

const TWidgetProperties& TMoveScenario::ClassProperties()
{
    using W = TMoveScenario;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TTransparentScenario::ClassProperties(),
        {
            {{}, nullptr, nullptr, "startposx", &W::m_startPosX, When::kAlways, 0},
            {{}, nullptr, nullptr, "startposy", &W::m_startPosY, When::kAlways, 0},
            {{}, nullptr, nullptr, "endposx", &W::m_endPosX, When::kAlways, 0},
            {{}, nullptr, nullptr, "endposy", &W::m_endPosY, When::kAlways, 0},
        });
    return table;
}

void TMoveScenario::SetStartPos(int32_t x, int32_t y)
{
    m_startPosX = x;
    m_startPosY = y;
}

void TMoveScenario::SetEndPos(int32_t x, int32_t y)
{
    m_endPosX = x;
    m_endPosY = y;
}

void TMoveScenario::Update(int32_t dt)
{
    // This may finish the scenario and forget the target; the time is then past the range tested
    // below, so no move follows.
    TTransparentScenario::Update(dt);
    const int32_t time = GetCurrentTime();
    if (time > 0 && time < GetTimeToLive()) MoveTarget();
}

void TMoveScenario::MoveTarget()
{
    IWidget* target = GetTarget();
    if (!target) return;
    // In double, so that the anchors keep their fraction: from 100 to 200 over 1000 ms, time 255
    // gives 125.5.
    const double time = GetCurrentTime();
    const double timeToLive = GetTimeToLive();
    target->SetAnchorLeft(m_startPosX + (static_cast<double>(m_endPosX) - m_startPosX) * time / timeToLive);
    target->SetAnchorTop(m_startPosY + (static_cast<double>(m_endPosY) - m_startPosY) * time / timeToLive);
}

void TMoveScenario::FinishScenario()
{
    // The last move inside the range stops short of the end, so the exact end is set here, before
    // the base finish lets go of the target.
    if (IWidget* target = GetTarget()) {
        target->SetAnchorLeft(m_endPosX);
        target->SetAnchorTop(m_endPosY);
    }
    TTransparentScenario::FinishScenario();
}

} // namespace glint
