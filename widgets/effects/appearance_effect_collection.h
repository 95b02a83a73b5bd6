// The named effects of a widget ("effects" in its XML): a visual group whose children are the
// effects, at most one of them current. The collection is visible; an effect is visible and
// runs only while it is the current one.
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/core/group_widget.h"
#include "widgets/effects/appearance_effect.h"

namespace glint {

class TAppearanceEffectCollection : public TVisualGroupWidget, public virtual IAppearanceEffects {
public:
    static constexpr std::string_view kTypeKey = "appearance_effects";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // Then the collection is visible and every effect hidden and paused.
    void LoadFromStorage(IHierStorage* element) override;
    void ReleaseReferences() override;

    bool HasEffect(std::string_view name) override;
    void StartEffect(std::string_view name, const Ref<ISurface>& snapshot, IParamCollection* params) override;
    int32_t GetState() const override { return m_state; }
    void SetState(int32_t state) override;
    // The group's update; then a running collection takes the current effect's "state"
    // (finished when it reads as nothing). A current effect that died or left the
    // collection counts as finished: it is no longer advanced.
    void Update(int32_t dt) override;

    IAppearanceEffect* GetCurrentEffect() const { return m_current.Get(); }

private:
    Ref<IAppearanceEffect> EffectNamed(std::string_view name);

    int32_t m_state = kEffectIdle;
    Ref<IAppearanceEffect> m_current;
};

} // namespace glint
