/*
 * Keeps at most one effect of a widget running and mirrors its state. StartEffect ends the current
 * effect, shows and starts the named one, and Update copies that effect's state back after each
 * step. All endings go through SetState, which hides and pauses the effect and drops the reference
 * to it.
 */
#include "widgets/effects/appearance_effect_collection.h"

#include <utility>

#include "widgets/core/widget_collection.h"

namespace glint {

const TWidgetProperties& TAppearanceEffectCollection::ClassProperties()
{
    using W = TAppearanceEffectCollection;
    static const TWidgetPropertyTable<W> table(
        &TVisualGroupWidget::ClassProperties(),
        {
            {"state", [](W& w) { return TVariant(w.m_state); },
             [](W& w, const TVariant& v) {
                 if (const auto state = v.ToInt()) w.SetState(*state);
             }},
        });
    return table;
}

void TAppearanceEffectCollection::LoadFromStorage(IHierStorage* element)
{
    TVisualGroupWidget::LoadFromStorage(element);
    SetVisible(true);
    for (IWidget* child : GetChildren()->Widgets()) {
        // Children that are not effects keep the visibility and pause they were loaded with.
        if (!dynamic_cast<IAppearanceEffect*>(child)) continue;
        child->SetVisible(false);
        child->SetPaused(true);
    }
}

void TAppearanceEffectCollection::ReleaseReferences()
{
    m_current.Reset();
    TVisualGroupWidget::ReleaseReferences();
}

Ref<IAppearanceEffect> TAppearanceEffectCollection::EffectNamed(std::string_view name)
{
    return Query<IAppearanceEffect>(GetChildren()->GetWidgetByName(name));
}

bool TAppearanceEffectCollection::HasEffect(std::string_view name) { return EffectNamed(name) != nullptr; }

void TAppearanceEffectCollection::SetState(int32_t state)
{
    // Setting the same state again does nothing, so finishing twice hides the effect once.
    if (state == m_state) return;
    m_state = state;
    if (state != kEffectFinished || !m_current) return;
    // The member is emptied before the effect is touched, while the local reference keeps the
    // effect alive through the two calls.
    const Ref<IAppearanceEffect> finished = std::exchange(m_current, nullptr);
    finished->SetVisible(false);
    finished->SetPaused(true);
}

void TAppearanceEffectCollection::StartEffect(std::string_view name, const Ref<ISurface>& snapshot,
                                              IParamCollection* params)
{
    // Comes before the lookup, so an unknown name still stops the old effect and leaves the state
    // finished, which tells the caller that nothing runs.
    SetState(kEffectFinished);
    const Ref<IAppearanceEffect> effect = EffectNamed(name);
    if (!effect) return;
    SetState(kEffectRunning);
    m_current = effect;
    effect->SetVisible(true);
    effect->SetPaused(false);
    effect->Start(snapshot, params);
    // An effect that has already finished by the end of its Start is hidden and forgotten here,
    // without waiting for an update.
    SetState(effect->GetState());
}

void TAppearanceEffectCollection::Update(int32_t dt)
{
    TVisualGroupWidget::Update(dt);
    if (m_state != kEffectRunning) return;
    if (!m_current || m_current->GetDead() || m_current->GetOwner() != static_cast<IWidgetOwner*>(this)) {
        SetState(kEffectFinished);
        return;
    }
    const TVariant state = m_current->GetProperty("state");
    // An empty, null or non-integer state counts as finished, so an effect whose state cannot be
    // read does not stay current forever.
    SetState(state.IsEmptyOrNull() ? kEffectFinished : state.ToInt().value_or(kEffectFinished));
}

} // namespace glint
