/*
 * Supplies scene kinds for particle systems and for scenarios that act on another widget. Each
 * kind pairs a template that makes a randomly configured widget with a function that alters it
 * later. The makers add child sprites that serve as particle template or scenario target, and the
 * change functions may point a widget at a child or, for scenarios, at a sibling. All four kinds
 * are marked as animating, so the caching groups around them are invalidated each frame.
 */
#include "particle_kinds.h"

#include <type_traits>

#include "engine/surface/surface.h"
#include "scene_sprite.h"
#include "widgets/particles/stochastic_particle_system.h"
#include "widgets/scenarios/transparent_scenario.h"

namespace glint::test {

namespace {

// A template or a target: a box, or a small picture with partial alpha.
Ref<TSceneSprite> MakeSpriteOf(TSceneRandom& random, int maxSide)
{
    Ref<TSceneSprite> sprite = MakeSprite("", 0, 0, SceneUniform(random, 1, maxSide), SceneUniform(random, 1, maxSide),
                                          SceneColour(random));
    // The picture draws its own size, independent of the box size above.
    if (SceneChance(random, 50)) {
        Ref<TSurface> picture = Create<TSurface>();
        picture->SetSize(SceneUniform(random, 1, maxSide), SceneUniform(random, 1, maxSide));
        picture->SetHasAlpha(true);
        for (int y = 0; y < picture->GetHeight(); ++y)
            for (int x = 0; x < picture->GetWidth(); ++x) picture->ScanLine(y)[x] = SceneColour(random);
        sprite->SetPicture(picture);
    }
    return sprite;
}

// Shared by making and changing, so a running system can be given any emission it could have
// started with, including a count of 0.
void SetRandomEmission(TStochasticParticleSystem& system, TSceneRandom& random)
{
    system.SetEmissionCount(SceneUniform(random, 0, 300));
    system.SetDeltaStep(SceneChance(random, 50) ? 0 : SceneUniform(random, 1, 40));
    system.SetEmissionX(SceneUniform(random, -8, 30));
    system.SetEmissionY(SceneUniform(random, -8, 30));
    system.SetEmissionRadius(SceneUniform(random, 0, 12));
}

// ChangeSystem casts to TStochasticParticleSystem, so a type used here must derive from it.
template <class System>
Ref<IWidget> MakeSystem(TSceneRandom& random)
{
    Ref<System> system = Create<System>();
    system->SetVisible(true);
    system->SetTransparentLevel(static_cast<uint8_t>(SceneChance(random, 70) ? 255 : SceneUniform(random, 0, 255)));
    SetRandomEmission(*system, random);
    system->SetDirection(SceneUniform(random, -360, 360));
    system->SetSpread(SceneUniform(random, 0, 360));
    // Minimum and maximum are drawn independently here and for lifetime and gravity, so a minimum
    // can exceed its maximum, for example 50 against 20. Lifetimes can also be negative.
    system->SetSpeedMin(SceneUniform(random, 0, 60));
    system->SetSpeedMax(SceneUniform(random, 0, 120));
    system->SetLifetimeMin(SceneUniform(random, -50, 200));
    system->SetLifetimeMax(SceneUniform(random, 0, 600));
    system->SetGravityMin(SceneUniform(random, -200, 200));
    system->SetGravityMax(SceneUniform(random, -200, 200));
    system->SetColors(SceneColour(random), SceneColour(random));
    system->SetVariations(SceneUniform(random, 0, 100), SceneUniform(random, 0, 100));
    system->SetBlendingMode(static_cast<uint8_t>(SceneChance(random, 50) ? kBlendNormal : SceneUniform(random, 1, 5)));
    // About one system in ten is left without a template child.
    if (SceneChance(random, 90)) (void)system->GetWidgets()->AddWidget(MakeSpriteOf(random, 6));
    return system;
}

// Half of the changes set a new emission and a quarter a new direction. The last quarter depends
// on the type: a Monte Carlo system is pointed at its first child, while another system gets a new
// blending mode.
void ChangeSystem(IWidget& widget, TSceneRandom& random)
{
    auto& system = dynamic_cast<TStochasticParticleSystem&>(widget);
    if (SceneChance(random, 50)) {
        SetRandomEmission(system, random);
    } else if (SceneChance(random, 50)) {
        system.SetDirection(SceneUniform(random, -360, 360));
    } else if (auto* monteCarlo = dynamic_cast<TMonteCarloParticleSystem*>(&system)) {
        // Dissolves its own template, which the system's owner chain lets it take a picture of.
        monteCarlo->SetProperty("widget", TVariant(system.GetChildren()->GetWidgetByIndex(0)));
    } else {
        system.SetBlendingMode(static_cast<uint8_t>(SceneUniform(random, 0, 5)));
    }
}

// A sibling of the widget (not the widget itself), or nothing.
Ref<IWidget> PickNeighbour(IWidget& widget, TSceneRandom& random)
{
    auto* owner = dynamic_cast<IWidget*>(widget.GetOwner());
    IWidgetCollection* siblings = owner ? owner->GetWidgets() : nullptr;
    if (!siblings || siblings->GetCount() < 2) return nullptr;
    // Draws once and does not retry: if the widget itself comes up, the result is empty. With two
    // siblings that is half of the calls.
    Ref<IWidget> picked = siblings->GetWidgetByIndex(SceneUniform(random, 0, siblings->GetCount() - 1));
    return picked.Get() == &widget ? nullptr : picked;
}

void SetRandomLevels(TTransparentScenario& scenario, TSceneRandom& random)
{
    // Drawn in its own statement so that the start level comes before the end level in the random
    // sequence. Either may be the larger, so fades run both ways.
    const auto start = static_cast<uint8_t>(SceneUniform(random, 0, 255));
    scenario.SetTransLevels(start, static_cast<uint8_t>(SceneUniform(random, 0, 255)));
}

template <class Scenario>
Ref<IWidget> MakeScenario(TSceneRandom& random)
{
    Ref<Scenario> scenario = Create<Scenario>();
    scenario->SetVisible(true);
    scenario->SetTransparentLevel(255);
    scenario->SetTimeToLive(SceneUniform(random, 1, 500));
    // One scenario in five starts at a time from -100 to -1, before its zero point.
    if (SceneChance(random, 20)) scenario->SetCurrentTime(-SceneUniform(random, 1, 100));
    SetRandomLevels(*scenario, random);
    scenario->SetMakeInvisible(SceneChance(random, 30));
    // The positions are compiled only for TMoveScenario; the other scenario skips this block.
    if constexpr (std::is_same_v<Scenario, TMoveScenario>) {
        scenario->SetStartPos(SceneUniform(random, -10, 60), SceneUniform(random, -10, 40));
        scenario->SetEndPos(SceneUniform(random, -10, 60), SceneUniform(random, -10, 40));
    }
    Ref<TSceneSprite> child = MakeSpriteOf(random, 12);
    child->SetName("child");
    (void)scenario->GetWidgets()->AddWidget(child);
    // One scenario in five has the child but no target set, until ChangeScenario perhaps gives it
    // one.
    if (SceneChance(random, 80)) scenario->SetProperty("widget", TVariant(Ref<IWidget>(child)));
    return scenario;
}

void ChangeScenario(IWidget& widget, TSceneRandom& random)
{
    auto& scenario = dynamic_cast<TTransparentScenario&>(widget);
    // Prefers a sibling as the new target. Without one, half of the time the first child is taken;
    // otherwise the property is set to an empty reference, so losing the target is tested as well.
    if (SceneChance(random, 60)) {
        Ref<IWidget> next = PickNeighbour(widget, random);
        if (!next && SceneChance(random, 50)) next = scenario.GetChildren()->GetWidgetByIndex(0);
        scenario.SetProperty("widget", TVariant(next));
    } else {
        SetRandomLevels(scenario, random);
    }
}

} // namespace

// The final true sets animates: particles move as the clock runs, without a call to ChangeSystem.
std::vector<TSceneKind> ParticleSceneKinds()
{
    return {
        {"stochastic particles", MakeSystem<TStochasticParticleSystem>, ChangeSystem, true},
        {"monte-carlo particles", MakeSystem<TMonteCarloParticleSystem>, ChangeSystem, true},
    };
}

// These animate too, and their target may be a sibling, so a change can show outside the
// scenario's own subtree.
std::vector<TSceneKind> ScenarioSceneKinds()
{
    return {
        {"transparent scenario", MakeScenario<TTransparentScenario>, ChangeScenario, true},
        {"move scenario", MakeScenario<TMoveScenario>, ChangeScenario, true},
    };
}

} // namespace glint::test
