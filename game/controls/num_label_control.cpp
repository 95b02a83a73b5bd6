/*
 * Moves a shown number towards a target a step per Update and writes it, formatted, into the first
 * child. SetTargetValue changes only the target and restarts the elapsed time, so the count sets
 * off from whatever is shown. Update then closes the gap, and once both values are equal it does
 * nothing more. Each change of the shown value is followed by RefreshNumber, which does nothing
 * while no child is attached.
 */
#include "game/controls/num_label_control.h"

#include <cstdlib>

#include "engine/services/product.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TNumLabelControl::ClassProperties()
{
    using W = TNumLabelControl;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            {"value", P::Get<&W::GetTargetValue>, P::Set<&W::SetTargetValue>},
            {"current_value", P::Get<&W::GetCurrentValue>},
            {"animation", P::Get<&W::GetAnimation>, P::Set<&W::SetAnimation>, "animation", &W::m_animation,
             When::kAlways, true},
            {"animation_complete", P::Get<&W::GetAnimationComplete>},
            {"minincrementalvaluepersecond", P::Get<&W::GetMinSpeed>, P::Set<&W::SetMinSpeed>,
             "minincrementalvaluepersecond", &W::m_minSpeed, When::kAlways, 0},
            {"maxincrementaldurationtime", P::Get<&W::GetMaxDuration>, P::Set<&W::SetMaxDuration>,
             "maxincrementaldurationtime", &W::m_maxDuration, When::kAlways, 0},
        });
    return table;
}

void TNumLabelControl::Init()
{
    TControlWidget::Init();
    m_target = 0;
    m_current = 0;
    m_animation = true;
    m_elapsed = 0;
}

void TNumLabelControl::AttachParts()
{
    m_display = GetChild(TVariant(0));
    RefreshNumber();
}

void TNumLabelControl::SetTargetValue(int32_t value)
{
    m_target = value;
    m_elapsed = 0;
}

void TNumLabelControl::SetAnimation(bool animation)
{
    m_animation = animation;
    if (!animation) return;
    m_current = m_target;
    RefreshNumber();
}

void TNumLabelControl::Update(int32_t dt)
{
    TControlWidget::Update(dt);
    if (m_current == m_target) return;
    if (!m_animation) {
        m_current = m_target;
        RefreshNumber();
        return;
    }
    const int64_t direction = m_current < m_target ? 1 : -1;
    const int64_t remaining = int64_t{m_maxDuration} - m_elapsed;
    // No time left (also a duration of 0 and a step of 0 ms): the count ends at the target.
    if (remaining < dt || remaining <= 0) {
        m_current = m_target;
    } else {
        // The larger of two steps wins: the one that spreads the gap over the time left and the
        // one set by the minimum speed. From 0 to 1000 in 500 ms, a 100 ms update gives 1000 * 100
        // / 500 = 200 by time; a minimum of 3000 a second gives 300, so 300 is shown. The divisor
        // is above 0 here because of the test before.
        const int64_t byTime = (int64_t{m_target} - m_current) * dt / remaining;
        const int64_t bySpeed = direction * (int64_t{m_minSpeed} * dt / 1000);
        int64_t next = m_current + (std::llabs(byTime) > std::llabs(bySpeed) ? byTime : bySpeed);
        // The speed step can overshoot: in the same count 900 + 300 would pass 1000, so it stops
        // at the target.
        if ((direction > 0 && next > m_target) || (direction < 0 && next < m_target)) next = m_target;
        m_current = SaturatedInt32(next);
        m_elapsed = SaturatedInt32(int64_t{m_elapsed} + dt);
    }
    RefreshNumber();
}

void TNumLabelControl::RefreshNumber()
{
    if (m_display) m_display->SetProperty("text_utf8", TVariant(FormatThousands(m_current)));
}

} // namespace glint
