/*
 * Replaces a group widget's own drawing with an effect played over a snapshot of it. RunEffect
 * takes the picture and starts the named effect; while m_applying is set, update, drawing, bounds
 * and mouse coordinates go to the effect collection instead of the group. EndEffect switches back
 * and calls a hook with the effect's name. The second class builds on those hooks to play an
 * effect when the widget is shown or hidden, delaying the actual hiding until the effect ends.
 */
#include "widgets/effects/appearance_effect_widget.h"

#include <utility>

#include "engine/foundation/convert.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/effects/appearance_effect_collection.h"

namespace glint {

const TWidgetProperties& TAbstractEffectWdiget::ClassProperties()
{
    using W = TAbstractEffectWdiget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // The first two properties can be read but have neither a setter nor a storage key. The last
    // row is the reverse: it has no property name and exists just to load and save the collection.
    static const TWidgetPropertyTable<W> table(
        &TVisualGroupWidget::ClassProperties(),
        {
            {"applyingeffect", P::Get<&W::GetApplyingEffect>},
            {"effect_state", [](W& w) { return w.m_effects ? w.m_effects->GetProperty("state") : TVariant::Null(); }},
            {"enable_effects", P::Get<&W::GetEnableEffects>, P::Set<&W::SetEnableEffects>, "enable_effects",
             &W::m_enableEffects, When::kNotDefault, true},
            {"skip_process_mouse", P::Get<&W::GetSkipProcessMouse>, P::Set<&W::SetSkipProcessMouse>,
             "skip_process_mouse", &W::m_skipProcessMouse, When::kNotDefault, true},
            {{}, nullptr, nullptr, "effects", TStoreFunctions<W>{&W::LoadEffects, &W::SaveEffects}},
        });
    return table;
}

void TAbstractEffectWdiget::LoadEffects(TAbstractEffectWdiget& widget, IHierStorage* element, std::string_view key)
{
    // The element needs no type: it is always the collection.
    widget.SetEffects(LoadOptionalChild<TAppearanceEffectCollection>(element, key));
}

void TAbstractEffectWdiget::SaveEffects(TAbstractEffectWdiget& widget, IHierStorage* element, std::string_view key)
{
    if (auto* effects = dynamic_cast<IHierPersistObject*>(widget.m_effects.Get()))
        (void)SaveAsChild(effects, element, key);
}

void TAbstractEffectWdiget::SetEffects(Ref<IAppearanceEffects> effects)
{
    if (effects == m_effects) return;
    // Must come before m_effects changes, because EndEffect stops the running effect in the
    // collection that m_effects still names.
    AbandonEffect();
    if (m_effects) m_effects->Detach();
    m_effects = std::move(effects);
    // Without an owner of its own the widget leaves the collection unattached; SetOwner attaches
    // it later.
    if (m_effects && GetOwner()) m_effects->SetOwner(this);
}

void TAbstractEffectWdiget::SetOwner(IWidgetOwner* owner)
{
    TVisualGroupWidget::SetOwner(owner);
    if (const Ref<IAppearanceEffects> effects = m_effects) effects->SetOwner(this);
}

void TAbstractEffectWdiget::Detach()
{
    // The effect ends while the widget still has its owner, so the EffectFinished hook runs before
    // anything is detached.
    AbandonEffect();
    if (const Ref<IAppearanceEffects> effects = m_effects) effects->Detach();
    TVisualGroupWidget::Detach();
}

void TAbstractEffectWdiget::ReleaseReferences()
{
    AbandonEffect();
    // Emptying the member first means that a repeated call finds no collection and goes straight
    // to the base.
    if (const Ref<IAppearanceEffects> effects = std::exchange(m_effects, nullptr)) {
        effects->Detach();
        if (auto* persist = dynamic_cast<IHierPersistObject*>(effects.Get())) persist->ReleaseReferences();
    }
    TVisualGroupWidget::ReleaseReferences();
}

void TAbstractEffectWdiget::AbandonEffect()
{
    if (m_applying) EndEffect();
}

void TAbstractEffectWdiget::RunEffect(std::string_view name)
{
    if (m_applying) EndEffect();
    if (m_enableEffects && m_effects && GetOwner() && m_effects->HasEffect(name)) {
        // The offset ties the snapshot's corner to the anchor, so the effect follows a widget that
        // moves meanwhile. With the anchor at 10.5 and the group's bounds starting at 5, the
        // offset is -5.5; when the anchor moves to 30.5, the snapshot's corner is at 25.
        const TRect bounds = TVisualGroupWidget::GetBounds();
        m_offsetX = bounds.left - GetAnchorLeft();
        m_offsetY = bounds.top - GetAnchorTop();
        // Taken while m_applying is still false, when Draw paints the group itself and not the
        // effects.
        const Ref<ISurface> snapshot = GetImage();
        m_effects->StartEffect(name, snapshot, nullptr);
        // Read back from the collection because a start may finish at once; the widget then stays
        // in its normal mode.
        m_applying = m_effects->GetState() == kEffectRunning;
    }
    if (m_applying) {
        SetGeometryChanged();
        SetNeedRedraw(true);
        m_runningEffect = std::string(name);
    }
    // Called even when no effect could start, with false, so that a derived class can carry out
    // its change straight away.
    EffectStarted(name, m_applying);
}

void TAbstractEffectWdiget::EndEffect()
{
    // An effect cut short stops in the collection too: it is not left running, shown and
    // never advanced.
    if (m_effects && m_effects->GetState() == kEffectRunning) m_effects->SetState(kEffectFinished);
    m_applying = false;
    SetGeometryChanged();
    SetNeedRedraw(true);
    // Makes the next EndFrame include the effects one last time, though m_applying is already
    // false.
    m_justFinished = true;
    // Cleared before the hook runs: the hook may start the next effect.
    const std::string name = std::exchange(m_runningEffect, std::string());
    EffectFinished(name);
}

void TAbstractEffectWdiget::EffectStarted(std::string_view, bool) {}

void TAbstractEffectWdiget::EffectFinished(std::string_view) {}

void TAbstractEffectWdiget::Update(int32_t dt)
{
    // While an effect runs the group's own update is skipped and the step goes to the effects
    // alone.
    if (!m_applying) {
        TVisualGroupWidget::Update(dt);
        return;
    }
    // Marked as advanced, as an update does: a restarted update pass must not advance the
    // effects twice.
    SetUpdated(true);
    const Ref<IAppearanceEffects> effects = m_effects;
    effects->Update(dt);
    // m_applying is checked again because the effects' update may lead to code that has already
    // ended this effect; a second EndEffect would call the hook twice.
    if (m_applying && effects->GetState() != kEffectRunning) EndEffect();
}

// Anchor and offset are added before rounding, so their fractions cancel while the anchor stays
// put: 10.4 and -5.4 give 5, the left edge the offset was computed from.
int32_t TAbstractEffectWdiget::SnapshotLeftPx() const { return RoundHalfEven(GetAnchorLeft() + m_offsetX); }
int32_t TAbstractEffectWdiget::SnapshotTopPx() const { return RoundHalfEven(GetAnchorTop() + m_offsetY); }

void TAbstractEffectWdiget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!m_applying) {
        TVisualGroupWidget::Draw(surface, x, y);
        return;
    }
    // (x, y) less the rounded anchor is the owner's origin; the effects' anchor counts from
    // the snapshot's corner, rounded as the bounds round it.
    const int64_t originX = int64_t{x} - GetAnchorLeftPx();
    const int64_t originY = int64_t{y} - GetAnchorTopPx();
    // With x = 110 and a rounded anchor of 10 the owner's origin is 100; a snapshot corner at 5
    // and an effects anchor of 2 then draw at 107.
    m_effects->Draw(surface, SaturatedInt32(originX + SnapshotLeftPx() + RoundHalfEven(m_effects->GetAnchorLeft())),
                    SaturatedInt32(originY + SnapshotTopPx() + RoundHalfEven(m_effects->GetAnchorTop())));
}

TRect TAbstractEffectWdiget::GetBounds()
{
    if (!m_applying) return TVisualGroupWidget::GetBounds();
    // The effects' bounds count from the snapshot's corner, so they are shifted into the owner's
    // coordinates. They may be larger or smaller than the group's own.
    return ShiftRect(m_effects->GetBounds(), SnapshotLeftPx(), SnapshotTopPx());
}

bool TAbstractEffectWdiget::GetMouseStop() const
{
    // With this flag on, the widget does not stop the mouse for as long as an effect plays.
    if (m_applying && m_skipProcessMouse) return false;
    return TVisualGroupWidget::GetMouseStop();
}

TPoint TAbstractEffectWdiget::ScreenToClient(TPoint point)
{
    if (!m_applying) return TVisualGroupWidget::ScreenToClient(point);
    // Takes off the corner that GetBounds adds: a local x of 20 with the corner at 5 becomes 15.
    // Widening before the minus keeps the lowest 32-bit value from overflowing.
    return ShiftPoint(ScreenToLocal(point), -int64_t{SnapshotLeftPx()}, -int64_t{SnapshotTopPx()});
}

void TAbstractEffectWdiget::EndFrame(bool forceOld, bool forceNew)
{
    TVisualGroupWidget::EndFrame(forceOld, forceNew);
    if (!m_effects || (!m_applying && !m_justFinished)) return;
    const Ref<IAppearanceEffects> effects = m_effects;
    // In the pass after an effect ends both flags are forced on, whatever the caller passed.
    effects->EndFrame(forceOld || m_justFinished, forceNew || m_justFinished);
    if (effects->GetInvalidated()) m_invalidated = true;
    m_justFinished = false;
}

// --- TAppearanceEffectWdiget ------------------------------------------------------------------

void TAppearanceEffectWdiget::LoadFromStorage(IHierStorage* element)
{
    TAbstractEffectWdiget::LoadFromStorage(element);
    // The loaded visibility becomes the target without playing an effect.
    m_wantedVisible = GetVisible();
}

void TAppearanceEffectWdiget::SetVisible(bool visible)
{
    if (!GetEffects()) {
        TAbstractEffectWdiget::SetVisible(visible);
        return;
    }
    // Visible and wanted differ while a hide effect plays. Ending it hides the widget now, so a
    // request to show then starts the show effect from hidden, and a repeated request to hide
    // returns at the next line.
    if (GetApplyingEffect() && GetVisible() != m_wantedVisible) EndEffect();
    if (visible == GetVisible()) return;
    // A show effect cut short by a hide ends first, leading to the visibility it was heading
    // for: the widget stays visible while its hide effect plays.
    if (GetApplyingEffect()) EndEffect();
    // Set before RunEffect, whose hooks read it, possibly before RunEffect returns.
    m_wantedVisible = visible;
    // Showing takes effect before the snapshot is taken; hiding is left to the hooks, so the
    // widget stays visible during its hide effect.
    if (visible) TAbstractEffectWdiget::SetVisible(true);
    RunEffect(visible ? kShowEffect : kHideEffect);
}

void TAppearanceEffectWdiget::EffectStarted(std::string_view name, bool applying)
{
    // With effects disabled, no effect of that name or no owner, the change happens at once. The
    // base setter is called because this class's own would try to run an effect again.
    if ((name == kShowEffect || name == kHideEffect) && !applying) TAbstractEffectWdiget::SetVisible(m_wantedVisible);
}

void TAppearanceEffectWdiget::EffectFinished(std::string_view name)
{
    // For a hide effect this is the moment the widget really becomes hidden; effects with other
    // names leave the visibility alone.
    if (name == kShowEffect || name == kHideEffect) TAbstractEffectWdiget::SetVisible(m_wantedVisible);
}

} // namespace glint
