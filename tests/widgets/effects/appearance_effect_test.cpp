// The effects and their collection: what Start does, the effect's property lookup order, the
// collection's loading, starting, finishing and its state taken from the current effect.
#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "engine/services/params.h"
#include "widgets/core/core_fixture.h"
#include "widgets/effects/appearance_effect_collection.h"
#include "widgets/visual/surface_widget.h"

namespace glint::test {
namespace {

// The collection is loaded from XML and put in the root, so that screen frames drive it. Effect
// "a" has a view that can show the snapshot, while "b" has neither a view nor a surfaceparamname.
class AppearanceEffectTest : public WidgetTest {
protected:
    // A collection of effects "a" (100 ms) and "b" (0 ms) in the root.
    Ref<TAppearanceEffectCollection> AddCollection()
    {
        // The surfaceparamname "view/surface" is a path from the effect to a property of its
        // child, so it must match the name of the surface widget. The scene sprite is there to
        // show that a child of another kind does not count as an effect.
        Ref<TAppearanceEffectCollection> effects = LoadWidget<TAppearanceEffectCollection>(
            R"(<widget type="appearance_effects" name="effects"><widgets>)"
            R"(<widget type="func_appearance_effect" name="a" durationtime="100" surfaceparamname="view/surface">)"
            R"(<widgets><widget type="surface_widget" name="view" visible="yes"/></widgets></widget>)"
            R"(<widget type="func_appearance_effect" name="b" durationtime="0"/>)"
            R"(<widget type="scene_sprite" name="not_an_effect" visible="yes" width="1" height="1"/>)"
            R"(</widgets></widget>)");
        EXPECT_TRUE(effects);
        // EXPECT_TRUE records a failed load but lets the function go on, hence the test for null
        // before Add.
        if (effects) Add(effects);
        return effects;
    }
    // The name must belong to an effect in the collection: the result is dereferenced at once, and
    // the cast to a reference throws std::bad_cast for a widget of another type.
    static TFunctionAppearanceEffect& Effect(TAppearanceEffectCollection& effects, std::string_view name)
    {
        return dynamic_cast<TFunctionAppearanceEffect&>(*effects.GetChildren()->GetWidgetByName(name));
    }
    static Ref<ISurface> Picture()
    {
        Ref<TSurface> picture = Create<TSurface>();
        picture->SetSize(3, 2);
        return picture;
    }
};

TEST_F(AppearanceEffectTest, StartHandsOverTheSnapshotAndTheParamsAndRestarts)
{
    Ref<TAppearanceEffectCollection> effects = AddCollection();
    TFunctionAppearanceEffect& effect = Effect(*effects, "a");
    EXPECT_EQ(effect.GetState(), kEffectIdle);
    // A clock at 70 makes the restart visible, as Start must bring it back to 0.
    effect.SetCurrentTime(70);
    Ref<IParamCollection> params = NewParams();
    params->SetValue("speed", TVariant(3));
    const Ref<ISurface> picture = Picture();
    effect.Start(picture, params.Get());
    EXPECT_EQ(effect.GetState(), kEffectRunning);
    EXPECT_EQ(effect.GetCurrentTime(), 0);
    EXPECT_EQ(dynamic_cast<TSurfaceWidget&>(*effect.FindWidget("view")).GetSurface(), picture.Get());
    ASSERT_NE(effect.GetParams(), nullptr);
    EXPECT_NE(effect.GetParams(), params.Get()) << "a copy";
    // The caller's params change after Start, and the effect still answers 3. An effect that
    // shared the object would answer 4.
    params->SetValue("speed", TVariant(4));
    EXPECT_EQ(effect.GetProperty("speed").ToInt(), 3);

    // Started again without params, the copy stays.
    effect.Start(picture, nullptr);
    EXPECT_EQ(effect.GetProperty("speed").ToInt(), 3);
}

// The params hold names that clash on purpose. "state" is the effect's own and hides the 55, while
// "visible" belongs to the underlying widget and is hidden by the param.
TEST_F(AppearanceEffectTest, AnEffectLooksUpItsOwnNamesThenItsParamsThenADecoratesNames)
{
    Ref<TAppearanceEffectCollection> effects = AddCollection();
    TFunctionAppearanceEffect& effect = Effect(*effects, "a");
    Ref<IParamCollection> params = NewParams();
    params->SetValue("state", TVariant(55));
    params->SetValue("visible", TVariant("param"));
    params->SetValue("mine", TVariant("x"));
    effect.Start(Picture(), params.Get());
    EXPECT_EQ(effect.GetProperty("state").ToInt(), kEffectRunning) << "its own before its params";
    EXPECT_EQ(effect.GetProperty("visible").ToText(), "param") << "its params before a widget's";
    EXPECT_EQ(effect.GetProperty("durationtime").ToInt(), 100);
    // Writing follows the same order as reading: "mine" is found in the params and changed there,
    // whereas "state" and "durationtime" change the effect itself.
    effect.SetProperty("mine", TVariant("y"));
    EXPECT_EQ(effect.GetParams()->GetValue("mine", TVariant()).ToText(), "y");
    effect.SetProperty("state", TVariant(kEffectFinished));
    EXPECT_EQ(effect.GetState(), kEffectFinished);
    effect.SetProperty("durationtime", TVariant(250));
    EXPECT_EQ(effect.GetDurationTime(), 250);
    // Neither the effect nor its params know "z", so the lookup falls through to the widget. A
    // name that nobody knows gives an empty value, not an error.
    EXPECT_EQ(effect.GetProperty("z").ToInt(), 0);
    EXPECT_TRUE(effect.GetProperty("unknown").IsEmptyOrNull());
}

// Reaching the duration is enough: 60 + 40 = 100 finishes, while 99 + 0 keeps running. A duration
// of 0 is reached by the first update, even one of 0 ms.
TEST_F(AppearanceEffectTest, AnEffectFinishesOnceItsClockReachesItsDuration)
{
    Ref<TAppearanceEffectCollection> effects = AddCollection();
    const struct {
        const char* name;
        int32_t first, second;
        int32_t afterFirst, afterSecond;
    } cases[] = {
        {"a", 60, 40, kEffectRunning, kEffectFinished},
        {"a", 99, 0, kEffectRunning, kEffectRunning},
        {"b", 0, 0, kEffectFinished, kEffectFinished},
    };
    for (const auto& c : cases) {
        TFunctionAppearanceEffect& effect = Effect(*effects, c.name);
        // Two of the cases share effect "a". Start sets its state and clock back, so the second
        // case counts from 0 and not from 100.
        effect.Start(Picture(), nullptr);
        effect.Update(c.first);
        EXPECT_EQ(effect.GetState(), c.afterFirst) << c.name << " " << c.first;
        effect.Update(c.second);
        EXPECT_EQ(effect.GetState(), c.afterSecond) << c.name << " " << c.first << " + " << c.second;
    }
}

// Hidden and paused effects neither draw nor advance until one is started, while the collection
// itself has to be visible for the started one to appear. The XML gives no visible attribute for
// it, so this comes from loading.
TEST_F(AppearanceEffectTest, TheCollectionLoadsVisibleWithItsEffectsHiddenAndPaused)
{
    Ref<TAppearanceEffectCollection> effects = AddCollection();
    EXPECT_TRUE(effects->GetVisible());
    EXPECT_EQ(effects->GetState(), kEffectIdle);
    for (const char* name : {"a", "b"}) {
        EXPECT_FALSE(Effect(*effects, name).GetVisible()) << name;
        EXPECT_TRUE(Effect(*effects, name).GetPaused()) << name;
    }
    EXPECT_TRUE(effects->HasEffect("a"));
    EXPECT_TRUE(effects->HasEffect("B")) << "names without regard to case";
    EXPECT_FALSE(effects->HasEffect("not_an_effect"));
    EXPECT_FALSE(effects->HasEffect("c"));
}

// Starting shows and resumes the effect, and finishing hides and pauses it again and clears the
// current effect. The collection thus has at most one effect on show.
TEST_F(AppearanceEffectTest, StartingMakesTheEffectCurrentAndFinishingForgetsIt)
{
    Ref<TAppearanceEffectCollection> effects = AddCollection();
    TFunctionAppearanceEffect& a = Effect(*effects, "a");
    effects->StartEffect("a", Picture(), nullptr);
    EXPECT_EQ(effects->GetState(), kEffectRunning);
    EXPECT_EQ(effects->GetCurrentEffect(), static_cast<IAppearanceEffect*>(&a));
    EXPECT_TRUE(a.GetVisible());
    EXPECT_FALSE(a.GetPaused());

    // Another start ends the running one first; an unknown name leaves the collection finished.
    effects->StartEffect("nothing", Picture(), nullptr);
    EXPECT_EQ(effects->GetState(), kEffectFinished);
    EXPECT_EQ(effects->GetCurrentEffect(), nullptr);
    EXPECT_FALSE(a.GetVisible());
    EXPECT_TRUE(a.GetPaused());

    effects->StartEffect("a", Picture(), nullptr);
    // Setting the state from outside ends the effect in the same way as running out of time does,
    // including the hiding.
    effects->SetProperty("state", TVariant(kEffectFinished));
    EXPECT_EQ(effects->GetProperty("state").ToInt(), kEffectFinished);
    EXPECT_EQ(effects->GetCurrentEffect(), nullptr);
    EXPECT_FALSE(a.GetVisible());
}

// The collection's state follows the effect's clock: at 60 of 100 ms both are running, and at 120
// the effect is over and hidden.
TEST_F(AppearanceEffectTest, TheCollectionTakesTheCurrentEffectsState)
{
    Ref<TAppearanceEffectCollection> effects = AddCollection();
    TFunctionAppearanceEffect& a = Effect(*effects, "a");
    effects->StartEffect("a", Picture(), nullptr);
    // The start happened outside the update pass, so the next frame does not advance the effect.
    // This empty frame uses that up, and the 60 ms after it count in full.
    screen->Frame(0);
    screen->Frame(60);
    EXPECT_EQ(effects->GetState(), kEffectRunning);
    EXPECT_EQ(a.GetCurrentTime(), 60);
    screen->Frame(60);
    EXPECT_EQ(effects->GetState(), kEffectFinished);
    EXPECT_FALSE(a.GetVisible());

    // A current effect that dies is no longer advanced: it counts as finished.
    effects->StartEffect("a", Picture(), nullptr);
    // A dead effect is removed by the frame and can no longer report that it has finished. The
    // collection has to notice the loss itself, or it would stay running for good.
    a.SetDead(true);
    screen->Frame(16);
    EXPECT_EQ(effects->GetState(), kEffectFinished);
    EXPECT_EQ(effects->GetCurrentEffect(), nullptr);
    EXPECT_FALSE(effects->HasEffect("a"));
}

} // namespace
} // namespace glint::test
