// The effect widget on a test screen: instant visibility without effects, the effect drawn
// over the snapshot where the children were, the mouse during an effect, the reports when an
// effect ends, a widget leaving its tree mid-effect, and its properties and XML.
#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "widgets/core/core_fixture.h"
#include "widgets/effects/appearance_effect_collection.h"
#include "widgets/effects/appearance_effect_widget.h"
#include "widgets/visual/surface_widget.h"

namespace glint::test {
namespace {

// Panels are built from a list of effects plus extra attributes and go into the root under the
// name "panel". Tests that add several in turn delete each one before the next, so that the name
// stays unique.
class EffectWidgetTest : public WidgetTest {
protected:
    Ref<TAppearanceEffectWdiget> AddPanel(std::initializer_list<TEffectSpec> effects, std::string_view attributes = "")
    {
        Ref<TAppearanceEffectWdiget> panel = LoadWidget<TAppearanceEffectWdiget>(EffectWidgetXml(effects, attributes));
        EXPECT_TRUE(panel);
        if (panel) Add(panel);
        return panel;
    }

    // The panel must have a scene sprite named "face". Its draw count and mouse flag tell whether
    // the children are reached while an effect runs.
    static TSceneSprite& Face(TAppearanceEffectWdiget& panel)
    {
        return dynamic_cast<TSceneSprite&>(*panel.FindWidget("face"));
    }
    static TAppearanceEffectCollection& Effects(TAppearanceEffectWdiget& panel)
    {
        return dynamic_cast<TAppearanceEffectCollection&>(*panel.GetEffects());
    }
    static TAppearanceEffect& Effect(TAppearanceEffectWdiget& panel, std::string_view name)
    {
        return dynamic_cast<TAppearanceEffect&>(*Effects(panel).GetChildren()->GetWidgetByName(name));
    }

    Ref<TSurface> Buffer()
    {
        Ref<TSurface> buffer = Create<TSurface>();
        buffer->SetSize(24, 16);
        return buffer;
    }
    // The root is drawn at (0, 0), so buffer pixels and screen coordinates are the same.
    void DrawRoot(TSurface& buffer) { root->Draw(&buffer, 0, 0); }
    // NOTE: an effect started outside the update pass has already had its Update(0) in this
    // frame, so the frame after it does not advance it.
    void Frames(int count, int32_t dt)
    {
        // Because of that first frame, Frames(2, 100) after a start in between frames advances the
        // effect by 100 ms and not by 200.
        for (int i = 0; i < count; ++i) screen->Frame(dt);
    }
};

// In each case there is no effect to play for the wanted change, so SetVisible takes hold at once
// and no effect state is entered. Disabled effects count as absent even though both are defined.
TEST_F(EffectWidgetTest, WithoutUsableEffectsTheWidgetShowsAndHidesAtOnce)
{
    const struct {
        const char* what;
        std::initializer_list<TEffectSpec> effects;
        const char* attributes;
    } cases[] = {
        {"no effects element", {}, ""},
        {"effects disabled", {{"show_effect"}, {"hide_effect"}}, R"(enable_effects="no")"},
        {"effects of other names", {{"flash"}}, ""},
    };
    for (const auto& c : cases) {
        Ref<TAppearanceEffectWdiget> panel = AddPanel(c.effects, c.attributes);
        ASSERT_TRUE(panel) << c.what;
        panel->SetVisible(true);
        EXPECT_TRUE(panel->GetVisible()) << c.what;
        EXPECT_FALSE(panel->GetApplyingEffect()) << c.what;
        panel->SetVisible(false);
        EXPECT_FALSE(panel->GetVisible()) << c.what;
        EXPECT_FALSE(panel->GetApplyingEffect()) << c.what;
        root->GetWidgets()->Delete(TVariant("panel"));
    }
}

// Hiding breaks off the show effect at 30 of 100 ms. The panel must not wait for it, and the
// collection has to end up finished, or its effect would keep running on a hidden panel.
TEST_F(EffectWidgetTest, AMissingHideEffectHidesAtOnceWhileTheShowEffectPlays)
{
    Ref<TAppearanceEffectWdiget> panel = AddPanel({{"show_effect", 100}});
    panel->SetVisible(true);
    EXPECT_TRUE(panel->GetVisible());
    EXPECT_TRUE(panel->GetApplyingEffect());
    screen->Frame(30);
    panel->SetVisible(false);
    EXPECT_FALSE(panel->GetVisible());
    EXPECT_FALSE(panel->GetApplyingEffect());
    EXPECT_EQ(Effects(*panel).GetState(), kEffectFinished);
}

// The snapshot and bounds are taken before the hide begins, as the effect replaces the children
// from then on. The half in the left anchor checks that the effect is placed with the same
// rounding as the children.
TEST_F(EffectWidgetTest, TheEffectIsDrawnOverTheSnapshotWhereTheChildrenWere)
{
    Ref<TAppearanceEffectWdiget> panel = AddPanel({{"show_effect", 100}, {"hide_effect", 100}}, R"(visible="yes")");
    panel->SetAnchorLeft(5.5);
    panel->SetAnchorTop(2);
    screen->Frame(0);
    const TRect bounds = panel->GetBounds();
    const Ref<ISurface> snapshot = panel->GetImage();
    ASSERT_TRUE(snapshot);
    // The snapshot, drawn where the children were.
    Ref<TSurface> expected = Buffer();
    expected->DrawSurface(snapshot.Get(), {0, 0, snapshot->GetWidth(), snapshot->GetHeight()}, bounds, 255,
                          kBlendNormal);

    panel->SetVisible(false);
    ASSERT_TRUE(panel->GetApplyingEffect());
    EXPECT_TRUE(panel->GetVisible()) << "hidden only once the effect ends";
    screen->Frame(20);
    // The count is read after the frame and just before drawing, so any increase would come from
    // DrawRoot.
    const int faceDraws = Face(*panel).drawCount;
    Ref<TSurface> applying = Buffer();
    DrawRoot(*applying);
    EXPECT_EQ(Face(*panel).drawCount, faceDraws) << "the children are not drawn during an effect";
    // The panel keeps its bounds although its children are not drawn, so the effect neither moves
    // nor resizes the area that the owner knows.
    EXPECT_EQ(panel->GetBounds(), bounds);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(applying->GetPixel(x, y), expected->GetPixel(x, y)) << x << ", " << y;
    // Points handed to the effects count from the snapshot's corner.
    EXPECT_EQ(panel->ScreenToClient({bounds.left + 1, bounds.top + 2}), (TPoint{1, 2}));

    // The clock passes 100 ms in these frames. Visibility turns off when the effect ends, and not
    // at the SetVisible call that started it.
    Frames(2, 100);
    EXPECT_FALSE(panel->GetApplyingEffect());
    EXPECT_FALSE(panel->GetVisible());
}

// With skip_process_mouse on, which is the default, the panel reports that it does not stop the
// mouse while an effect runs. The flag set by the caller is kept and shows again afterwards.
TEST_F(EffectWidgetTest, TheMouseReachesNothingDuringAnEffectUnlessAllowed)
{
    for (const bool skip : {true, false}) {
        Ref<TAppearanceEffectWdiget> panel =
            AddPanel({{"hide_effect", 100}}, skip ? R"(visible="yes")" : R"(visible="yes" skip_process_mouse="no")");
        panel->SetMouseStop(true);
        Face(*panel).SetMouseStop(true);
        const TPoint onFace{6, 5};
        // This check before the effect proves that the point lies on the face, so a miss later is
        // due to the effect.
        EXPECT_EQ(root->WidgetAt(onFace).Get(), static_cast<IWidget*>(&Face(*panel)));
        panel->SetVisible(false);
        ASSERT_TRUE(panel->GetApplyingEffect());
        EXPECT_EQ(panel->GetMouseStop(), !skip);
        EXPECT_EQ(root->WidgetAt(onFace) != nullptr, !skip) << "skip_process_mouse " << skip;
        // The first of the two frames does not advance the effect, and the second adds 200 ms,
        // more than the duration of 100.
        Frames(2, 200);
        EXPECT_FALSE(panel->GetApplyingEffect());
        EXPECT_TRUE(panel->GetMouseStop());
        root->GetWidgets()->Delete(TVariant("panel"));
    }
}

// The last picture of the effect is still on the screen when it ends. Its area must be reported
// once more so that the children are painted over it, and after that the panel has to fall silent.
TEST_F(EffectWidgetTest, AfterAnEffectEndsItsAreaIsReportedOnceMore)
{
    Ref<TAppearanceEffectWdiget> panel = AddPanel({{"show_effect", 50}});
    screen->Frame(0);
    panel->SetVisible(true);
    // These frames bring the clock to 20 of 50 ms, so the area is read while the effect still
    // runs. The next 40 ms take it to 60 and end it.
    Frames(2, 20);
    const TRect area = panel->GetBounds();
    screen->posted.clear();
    screen->Frame(40);
    ASSERT_FALSE(panel->GetApplyingEffect());
    const auto reported = [&](const TRect& rect) {
        for (const TRect& posted : screen->posted)
            if (posted == rect) return true;
        return false;
    };
    EXPECT_TRUE(reported(area));
    EXPECT_TRUE(panel->GetInvalidated());
    screen->posted.clear();
    screen->Frame(40);
    EXPECT_TRUE(screen->posted.empty());
}

// The effect lasts one frame because the frame after an outside start leaves its clock alone. The
// second frame updates it, and a duration of 0 is reached at once.
TEST_F(EffectWidgetTest, AnEffectOfDurationZeroDrawsOneFrameAndEnds)
{
    Ref<TAppearanceEffectWdiget> panel = AddPanel({{"show_effect", 0}});
    panel->SetVisible(true);
    screen->Frame(16);
    EXPECT_TRUE(panel->GetApplyingEffect()) << "started in this frame: drawn once";
    screen->Frame(16);
    EXPECT_FALSE(panel->GetApplyingEffect());
    EXPECT_TRUE(panel->GetVisible());
}

// The panel leaves by removal, by dying or by removal followed by the release of its references.
// In all three cases the effect is cut off at once, as no further frame will advance it, and the
// panel takes the visibility that the effect was leading to.
TEST_F(EffectWidgetTest, AWidgetLeavingItsTreeDuringItsHideEffectEndsItCleanly)
{
    enum class Leave { kRemoved, kDead, kReleased };
    for (const Leave leave : {Leave::kRemoved, Leave::kDead, Leave::kReleased}) {
        Ref<TAppearanceEffectWdiget> panel = AddPanel({{"hide_effect", 500}}, R"(visible="yes")");
        screen->Frame(0);
        panel->SetVisible(false);
        screen->Frame(100);
        ASSERT_TRUE(panel->GetApplyingEffect());
        auto& effect = Effect(*panel, "hide_effect");
        // These references keep the effect and its view alive, since releasing the panel's
        // references may otherwise destroy them before the checks below read them.
        const Ref<IWidget> effectHeld(&effect);
        const Ref<TSurfaceWidget> view(&dynamic_cast<TSurfaceWidget&>(*effect.GetChildWidget()));
        ASSERT_NE(view->GetSurface(), nullptr);
        switch (leave) {
        case Leave::kRemoved: root->GetWidgets()->Delete(TVariant("panel")); break;
        case Leave::kDead:
            panel->SetDead(true);
            screen->Frame(16);
            break;
        case Leave::kReleased:
            root->GetWidgets()->Delete(TVariant("panel"));
            panel->ReleaseReferences();
            break;
        }
        EXPECT_EQ(panel->GetOwner(), nullptr);
        EXPECT_FALSE(panel->GetApplyingEffect());
        EXPECT_FALSE(panel->GetVisible()) << "the hide it was heading for";
        EXPECT_FALSE(effect.GetVisible());
        EXPECT_TRUE(effect.GetPaused());
        EXPECT_EQ(view->GetSurface(), nullptr) << "the snapshot went with the tree";
        // After ReleaseReferences the panel can no longer be asked for its collection, so the
        // state is checked for the other two ways out.
        if (leave != Leave::kReleased) {
            EXPECT_EQ(Effects(*panel).GetState(), kEffectFinished);
            EXPECT_EQ(Effects(*panel).GetCurrentEffect(), nullptr);
        }
        // Drawing and ending a frame must still work for a panel without an owner, a screen or a
        // running effect.
        Ref<TSurface> buffer = Buffer();
        panel->Draw(buffer.Get(), 0, 0);
        panel->EndFrame(false, false);
    }
}

TEST_F(EffectWidgetTest, AnUpdatePassThatStartsAgainAdvancesTheEffectsOnce)
{
    // A sibling that adds a widget during the update pass makes the pass start again.
    class TAdder : public TSingleWidget {
    public:
        // The new sprite goes into the list that the update pass is walking through, which is what
        // forces the pass to start again. The counter gives each sprite a name of its own.
        void Update(int32_t dt) override
        {
            TSingleWidget::Update(dt);
            // The cast gives null when the widget has no owner or its owner is not a widget, and
            // then nothing is added.
            auto* group = dynamic_cast<IWidget*>(GetOwner());
            if (group) (void)group->GetWidgets()->AddWidget(MakeSprite("added" + std::to_string(++m_added), 0, 0, 1, 1, 0));
        }

    private:
        int m_added = 0;
    };
    Ref<TAppearanceEffectWdiget> panel = AddPanel({{"show_effect", 500}});
    panel->SetVisible(true);
    // This frame uses up the one that does not advance a fresh effect, so the next 50 ms count in
    // full.
    screen->Frame(0);
    Ref<TAdder> adder = Create<TAdder>();
    adder->SetName("adder");
    Add(adder);
    // The collection's clock may already have moved, so it is compared with its earlier value. The
    // effect's clock began at 0 with its start and must read exactly 50; a second update in the
    // same pass would make it 100.
    const int32_t before = Effects(*panel).GetCurrentTime();
    screen->Frame(50);
    EXPECT_EQ(Effects(*panel).GetCurrentTime(), before + 50);
    EXPECT_EQ(Effect(*panel, "show_effect").GetCurrentTime(), 50);
}

// The read-only view of the effect goes through properties: effect_state is the collection's state
// and moves from idle to running when the panel is shown.
TEST_F(EffectWidgetTest, PropertiesAndXml)
{
    Ref<TAppearanceEffectWdiget> panel = AddPanel({{"show_effect", 100}}, R"(skip_process_mouse="no")");
    EXPECT_EQ(panel->GetProperty("applyingeffect").ToBool(), false);
    EXPECT_EQ(panel->GetProperty("effect_state").ToInt(), kEffectIdle);
    EXPECT_EQ(panel->GetProperty("skip_process_mouse").ToBool(), false);
    panel->SetVisible(true);
    EXPECT_EQ(panel->GetProperty("applyingeffect").ToBool(), true);
    EXPECT_EQ(panel->GetProperty("effect_state").ToInt(), kEffectRunning);
    // The flag can be switched while an effect is running, and here the test checks the flag
    // alone.
    panel->SetProperty("enable_effects", TVariant(false));
    EXPECT_FALSE(panel->GetEnableEffects());

    Ref<IHierStorage> saved = ParseStorage("<widget/>");
    panel->SaveToStorage(saved.Get());
    // The "-" is returned when an attribute is missing, which tells an unwritten attribute from
    // one written as "no".
    EXPECT_EQ(ReadTextAttr(saved.Get(), "enable_effects", "-"), "no");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "skip_process_mouse", "-"), "no");
    ASSERT_EQ(saved->GetChildCount("effects"), 1);
    // The saved element is loaded into a fresh widget, so the effect found there must come from
    // the XML and not from the first panel.
    Ref<TAppearanceEffectWdiget> loaded = Create<TAppearanceEffectWdiget>();
    loaded->LoadFromStorage(saved.Get());
    ASSERT_TRUE(loaded->GetEffects());
    EXPECT_TRUE(loaded->GetEffects()->HasEffect("show_effect"));

    // Both flags are back at their defaults, so saving leaves the attributes out: defaults are not
    // written.
    panel->SetProperty("enable_effects", TVariant(true));
    panel->SetProperty("skip_process_mouse", TVariant(true));
    saved = ParseStorage("<widget/>");
    panel->SaveToStorage(saved.Get());
    EXPECT_EQ(ReadTextAttr(saved.Get(), "enable_effects", "-"), "-");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "skip_process_mouse", "-"), "-");
    root->GetWidgets()->Delete(TVariant("panel"));
    Ref<TAppearanceEffectWdiget> plain = AddPanel({});
    // A panel without an effects element has no collection, so the property is empty and does not
    // read as idle.
    EXPECT_TRUE(plain->GetProperty("effect_state").IsEmptyOrNull());
}

} // namespace
} // namespace glint::test
