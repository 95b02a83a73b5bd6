// Appearance effects: what a widget that carries effects draws over a snapshot of itself while
// it is shown or hidden (a fade, a zoom, a slide: the effect's own widgets and functions do
// whatever they like with the picture). An effect decorates one child, runs for its duration
// and plays its "sound_effect" cue when it starts. IAppearanceEffects is the named collection
// of effects that the effect widget (appearance_effect_widget.h) starts them through.
//
// Both interfaces extend IWidget: whoever drives an effect or a collection through them
// advances it with Update (the unscaled step), never with Advance.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/param_iface.h"
#include "widgets/core/decorate_widget.h"

namespace glint {

// The states of an effect and of the collection.
inline constexpr int32_t kEffectIdle = -1;     // never started
inline constexpr int32_t kEffectRunning = 0;
inline constexpr int32_t kEffectFinished = 1;

class IAppearanceEffect : public virtual IWidget {
public:
    // Plays "sound_effect", hands the snapshot to the effect, keeps a copy of the params
    // (when given), restarts the effect and sets it running.
    virtual void Start(const Ref<ISurface>& snapshot, IParamCollection* params) = 0;
    virtual int32_t GetState() const = 0;
    virtual void SetState(int32_t state) = 0;
};

class IAppearanceEffects : public virtual IWidget {
public:
    // An effect child of that name exists.
    virtual bool HasEffect(std::string_view name) = 0;
    // Ends the running effect; then the named effect, if there is one, becomes the current one
    // and starts. The state is then the effect's (finished when there is none).
    virtual void StartEffect(std::string_view name, const Ref<ISurface>& snapshot, IParamCollection* params) = 0;
    virtual int32_t GetState() const = 0;
    // Finishing hides, pauses and forgets the current effect.
    virtual void SetState(int32_t state) = 0;
};

// An effect: the behaviour widget around the effect's picture, finished once its clock has
// reached durationtime. Its properties are looked up in this order: "durationtime" and
// "state", then the names of the params it was started with, then a decorate widget's.
class TAppearanceEffect : public TBehaviourWidget, public virtual IAppearanceEffect {
public:
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    TVariant GetProperty(std::string_view name) override;
    void SetProperty(std::string_view name, const TVariant& value) override;
    // The own rows resolve once; any other name is looked up at each call, since the params
    // arrive only when the effect starts.
    TPropertyLink ResolveProperty(std::string_view name) override;
    void ReleaseReferences() override;

    void Start(const Ref<ISurface>& snapshot, IParamCollection* params) override;
    int32_t GetState() const override { return m_state; }
    void SetState(int32_t state) override { m_state = state; }
    // The decorate widget's update; a running effect then finishes once its clock reaches
    // durationtime, so an effect of duration 0 finishes in its first update.
    void Update(int32_t dt) override;

    int32_t GetDurationTime() const { return m_durationTime; }
    void SetDurationTime(int32_t time) { m_durationTime = time; }
    IParamCollection* GetParams() const { return m_params.Get(); }

protected:
    // The effect's picture gets the snapshot.
    virtual void SetSnapshot(const Ref<ISurface>& snapshot) = 0;

private:
    int32_t m_state = kEffectIdle;
    int32_t m_durationTime = 0; // ms
    Ref<IParamCollection> m_params;
};

// Hands the snapshot to the property its data names ("surfaceparamname", a property path such
// as "picture/surface"), so that a surface widget inside the effect shows it.
class TFunctionAppearanceEffect : public TAppearanceEffect {
public:
    static constexpr std::string_view kTypeKey = "func_appearance_effect";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    const std::string& GetSurfaceParamName() const { return m_surfaceParamName; }
    void SetSurfaceParamName(std::string name) { m_surfaceParamName = std::move(name); }

protected:
    void SetSnapshot(const Ref<ISurface>& snapshot) override;

private:
    std::string m_surfaceParamName;
};

} // namespace glint
