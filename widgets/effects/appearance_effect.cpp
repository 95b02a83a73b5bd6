/*
 * Runs one timed effect over a picture of a widget. Start hands over the picture, copies the
 * caller's params and sets the state to running; each Update then compares the clock with the
 * duration and turns running into finished. Property access by name goes through the effect's own
 * rows first, then the params, then the base widget, so the params can hide a base property of the
 * same name.
 */
#include "widgets/effects/appearance_effect.h"

#include "engine/services/params.h"

namespace glint {

const TWidgetProperties& TAppearanceEffect::ClassProperties()
{
    using W = TAppearanceEffect;
    using P = TPropertyAccess<W>;
    static const TWidgetPropertyTable<W> table(
        &TBehaviourWidget::ClassProperties(),
        {
            {"durationtime", P::Get<&W::GetDurationTime>, P::Set<&W::SetDurationTime>, "durationtime",
             &W::m_durationTime, TSaveWhen::kAlways, 0},
            {"state", [](W& w) { return TVariant(w.m_state); },
             [](W& w, const TVariant& v) {
                 // A value that does not convert to an integer leaves the state as it was.
                 if (const auto state = v.ToInt()) w.SetState(*state);
             }},
        });
    return table;
}

TVariant TAppearanceEffect::GetProperty(std::string_view name)
{
    const TWidgetProperties& own = ClassProperties();
    if (const int row = own.FindGetter(name); row >= 0) return own.GetAt(*this, row);
    // The param's existence is tested before its value is read, so a param that holds null answers
    // null and the base widget is not asked.
    if (m_params && m_params->GetParam(TVariant(name))) return m_params->GetValue(name, TVariant::Null());
    return TBehaviourWidget::GetProperty(name);
}

void TAppearanceEffect::SetProperty(std::string_view name, const TVariant& value)
{
    const TWidgetProperties& own = ClassProperties();
    if (const int row = own.FindSetter(name); row >= 0) {
        own.SetAt(*this, row, value);
        return;
    }
    // Writing changes a param that exists already but adds none: a name the params lack goes on to
    // the base widget.
    if (m_params && m_params->GetParam(TVariant(name))) {
        m_params->SetValue(name, value);
        return;
    }
    TBehaviourWidget::SetProperty(name, value);
}

TPropertyLink TAppearanceEffect::ResolveProperty(std::string_view name)
{
    TPropertyLink link{std::string(name)};
    const TWidgetProperties& own = ClassProperties();
    if ((link.getRow = own.FindGetter(name)) >= 0) link.getTable = &own;
    if ((link.setRow = own.FindSetter(name)) >= 0) link.setTable = &own;
    return link;
}

void TAppearanceEffect::Start(const Ref<ISurface>& snapshot, IParamCollection* params)
{
    PlaySound("sound_effect", false, 0, 100);
    SetSnapshot(snapshot);
    // A start without params keeps the copy made by an earlier start. The caller's collection
    // itself is not held.
    if (params) m_params = CloneParams(params);
    Restart();
    m_state = kEffectRunning;
}

void TAppearanceEffect::Update(int32_t dt)
{
    TBehaviourWidget::Update(dt);
    // Tested after the base update, so the step just taken counts: a clock it moves from 200 to
    // 250 ms finishes a duration of 250 in this same call.
    if (m_state == kEffectRunning && GetCurrentTime() >= m_durationTime) m_state = kEffectFinished;
}

void TAppearanceEffect::ReleaseReferences()
{
    m_params.Reset();
    TBehaviourWidget::ReleaseReferences();
}

// --- TFunctionAppearanceEffect ----------------------------------------------------------------

const TWidgetProperties& TFunctionAppearanceEffect::ClassProperties()
{
    using W = TFunctionAppearanceEffect;
    static const TWidgetPropertyTable<W> table(
        &TAppearanceEffect::ClassProperties(),
        {
            {{}, nullptr, nullptr, "surfaceparamname", &W::m_surfaceParamName, TSaveWhen::kNotDefault, ""},
        });
    return table;
}

void TFunctionAppearanceEffect::SetSnapshot(const Ref<ISurface>& snapshot)
{
    // With no name set the snapshot is not passed on. Otherwise it takes the lookup order of
    // SetProperty, where a param of that name would receive it before the base widget does.
    if (!m_surfaceParamName.empty()) SetProperty(m_surfaceParamName, TVariant(snapshot));
}

} // namespace glint
