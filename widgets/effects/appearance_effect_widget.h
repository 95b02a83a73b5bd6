// The widgets that carry appearance effects. While an effect is applied, the widget draws its
// effects collection (over the snapshot it took of itself when the effect started) instead of
// its children, its own clock, function and children stand still, and with skip_process_mouse
// nothing of it catches the mouse. TAppearanceEffectWdiget runs "show_effect" and
// "hide_effect" when its visibility changes and takes the new visibility once the effect has
// ended; the root widget of every game screen is one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/core/group_widget.h"
#include "widgets/effects/appearance_effect.h"

namespace glint {

class TAbstractEffectWdiget : public TVisualGroupWidget {
public:
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    IAppearanceEffects* GetEffects() const { return m_effects.Get(); }
    // The collection becomes this widget's own; the old one is detached.
    void SetEffects(Ref<IAppearanceEffects> effects);
    bool GetApplyingEffect() const { return m_applying; }
    bool GetEnableEffects() const { return m_enableEffects; }
    void SetEnableEffects(bool enable) { m_enableEffects = enable; }
    bool GetSkipProcessMouse() const { return m_skipProcessMouse; }
    void SetSkipProcessMouse(bool skip) { m_skipProcessMouse = skip; }
    const std::string& GetRunningEffect() const { return m_runningEffect; }

    void SetOwner(IWidgetOwner* owner) override;
    // A widget taken out of its tree (removed, or dead and removed) ends its effect first.
    void Detach() override;
    void ReleaseReferences() override;
    // While applying, only the effects advance; once their state leaves running, the effect
    // ends.
    void Update(int32_t dt) override;
    // While applying, the effects, with their anchor relative to the snapshot's corner.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    TRect GetBounds() override;
    bool GetMouseStop() const override;
    // The group's report; then, while applying and once after an effect ended, the effects'.
    void EndFrame(bool forceOld, bool forceNew) override;
    // For the children and the effects: while applying, the effects' coordinates.
    TPoint ScreenToClient(TPoint point) override;

protected:
    // Ends a running effect, then starts the named one when the effects are enabled, the
    // widget has an owner and the effects have one of that name.
    void RunEffect(std::string_view name);
    // The effect is over (the collection stops it too, when it still runs): the widget's own
    // picture is back, reported once more at the next end of frame.
    void EndEffect();
    virtual void EffectStarted(std::string_view name, bool applying);
    virtual void EffectFinished(std::string_view name);

private:
    static void LoadEffects(TAbstractEffectWdiget& widget, IHierStorage* element, std::string_view key);
    static void SaveEffects(TAbstractEffectWdiget& widget, IHierStorage* element, std::string_view key);
    // Where the effects' origin lies from the owner's origin: the rounded snapshot corner.
    int32_t SnapshotLeftPx() const;
    int32_t SnapshotTopPx() const;
    // Ends the effect, when one is applied.
    void AbandonEffect();

    Ref<IAppearanceEffects> m_effects;
    std::string m_runningEffect;
    bool m_applying = false;
    double m_offsetX = 0; // the snapshot's corner from the anchor
    double m_offsetY = 0;
    bool m_enableEffects = true;
    bool m_skipProcessMouse = true;
    bool m_justFinished = false;
};

class TAppearanceEffectWdiget : public TAbstractEffectWdiget {
public:
    static constexpr std::string_view kTypeKey = "appearance_effect_widget";
    static constexpr std::string_view kShowEffect = "show_effect";
    static constexpr std::string_view kHideEffect = "hide_effect";

    void LoadFromStorage(IHierStorage* element) override;
    // Without effects at once. Otherwise showing makes the widget visible at once and runs
    // "show_effect"; hiding runs "hide_effect" and the widget stays visible until it ends.
    void SetVisible(bool visible) override;
    // The visibility the running effect leads to.
    bool GetWantedVisible() const { return m_wantedVisible; }

protected:
    void EffectStarted(std::string_view name, bool applying) override;
    void EffectFinished(std::string_view name) override;

private:
    bool m_wantedVisible = false;
};

} // namespace glint
