// The effect widget's timelines on the real engine, frame by frame: showing, hiding, each
// reversed midway, a second hide and a show of a shown widget, with the visibility, the effect
// applied and each effect's "sound_effect" reaching the audio device when the effect starts.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registry.h"
#include "widgets/effects/appearance_effect_widget.h"
#include "widgets_engine_fixture.h"

namespace glint::test {
namespace {

// The show effect's cue plays at pan -30, the hide effect's at pan 30.
constexpr int kShowPan = -30;
constexpr int kHidePan = 30;

class EffectTimelineTest : public WidgetsOnEngineTest {
protected:
    void SetUp() override
    {
        WidgetsOnEngineTest::SetUp();
        Engine().SetEngineParam("SoundVolume", TVariant("100"));
    }

    // The pans of the cues played so far.
    std::vector<int> PlayedPans() const
    {
        std::vector<int> pans;
        for (const TAudioCall& call : ChannelCalls())
            if (call.op == TAudioOp::ChannelSetAttributes) pans.push_back(static_cast<int>(call.args[2]));
        return pans;
    }
};

// A panel with a box inside and two effects, each a box of its own that plays its cue.
std::string PanelXml(bool visible, int32_t showDuration, int32_t hideDuration)
{
    const auto effect = [](std::string_view name, int32_t duration, int pan) {
        return R"(<widget type="func_appearance_effect" name=")" + std::string(name) + R"(" durationtime=")" +
               std::to_string(duration) +
               R"("><sounds><sound name="sound_effect" resourcename="click" volume="100" pan=")" +
               std::to_string(pan) +
               R"("/></sounds><widgets><widget type="scene_sprite" visible="yes" width="4" height="4"/></widgets>)"
               R"(</widget>)";
    };
    return std::string(R"(<widget type="appearance_effect_widget" name="panel" visible=")") + (visible ? "yes" : "no") +
           R"("><widgets><widget type="scene_sprite" visible="yes" width="10" height="8"/></widgets><effects><widgets>)" +
           effect("show_effect", showDuration, kShowPan) + effect("hide_effect", hideDuration, kHidePan) +
           "</widgets></effects></widget>";
}

enum class TAction { kNone, kShow, kHide };

struct TStep {
    TAction action;      // before the frame
    int32_t dt;          // the frame's elapsed time
    bool applying;       // after the frame
    bool visible;
    const char* running; // the effect applied
    std::vector<int> pans;
};

struct TTimeline {
    const char* name;
    bool startVisible;
    std::vector<TStep> steps;
};

TEST_F(EffectTimelineTest, TheModuleListRegistersTheTransformAndEffectClasses)
{
    for (const char* key : {"smooth_move_widget", "zoom_widget", "rotate_widget", "rotate_widget_timed",
                            "masked_widget", "contour_widget", "cutsector_widget", "scrollarea_widget", "appearance_effect_widget",
                            "appearance_effects", "func_appearance_effect"})
        EXPECT_TRUE(IsTypeKeyRegistered(key)) << key;
}

TEST_F(EffectTimelineTest, ShowHideAndReversalsFrameByFrame)
{
    using A = TAction;
    // Show effect 100 ms, hide effect 150 ms. An effect started before a frame has had its
    // first update already: that frame does not advance it.
    const TTimeline timelines[] = {
        {"show",
         false,
         {{A::kShow, 16, true, true, "show_effect", {kShowPan}},
          {A::kNone, 60, true, true, "show_effect", {kShowPan}},
          {A::kNone, 60, false, true, "", {kShowPan}},
          {A::kNone, 60, false, true, "", {kShowPan}}}},
        {"hide",
         true,
         {{A::kHide, 16, true, true, "hide_effect", {kHidePan}},
          {A::kNone, 100, true, true, "hide_effect", {kHidePan}},
          {A::kNone, 49, true, true, "hide_effect", {kHidePan}},
          {A::kNone, 1, false, false, "", {kHidePan}}}},
        {"show, hidden midway",
         false,
         {{A::kShow, 16, true, true, "show_effect", {kShowPan}},
          {A::kNone, 50, true, true, "show_effect", {kShowPan}},
          {A::kHide, 16, true, true, "hide_effect", {kShowPan, kHidePan}},
          {A::kNone, 100, true, true, "hide_effect", {kShowPan, kHidePan}},
          {A::kNone, 100, false, false, "", {kShowPan, kHidePan}}}},
        {"hide, shown midway",
         true,
         {{A::kHide, 16, true, true, "hide_effect", {kHidePan}},
          {A::kNone, 50, true, true, "hide_effect", {kHidePan}},
          {A::kShow, 16, true, true, "show_effect", {kHidePan, kShowPan}},
          {A::kNone, 60, true, true, "show_effect", {kHidePan, kShowPan}},
          {A::kNone, 60, false, true, "", {kHidePan, kShowPan}}}},
        {"hidden again during the hide",
         true,
         {{A::kHide, 16, true, true, "hide_effect", {kHidePan}},
          {A::kHide, 16, false, false, "", {kHidePan}}}},
        {"shown while shown", true, {{A::kShow, 16, false, true, "", {}}}},
    };
    for (const TTimeline& timeline : timelines) {
        Ref<IHierStorage> element = ParseStorage(PanelXml(timeline.startVisible, 100, 150));
        Ref<TAppearanceEffectWdiget> panel = Query<TAppearanceEffectWdiget>(CreateTypedFromElement(element.Get()));
        ASSERT_TRUE(panel) << timeline.name;
        screen->SetRoot(panel);
        screen->Frame(0);
        Audio().ClearCalls();
        int index = 0;
        for (const TStep& step : timeline.steps) {
            if (step.action != A::kNone) panel->SetVisible(step.action == A::kShow);
            screen->Frame(step.dt);
            const std::string where = std::string(timeline.name) + ", step " + std::to_string(index++);
            EXPECT_EQ(panel->GetApplyingEffect(), step.applying) << where;
            EXPECT_EQ(panel->GetProperty("applyingeffect").ToBool(), step.applying) << where;
            EXPECT_EQ(panel->GetVisible(), step.visible) << where;
            EXPECT_EQ(panel->GetRunningEffect(), step.running) << where;
            EXPECT_EQ(PlayedPans(), step.pans) << where;
        }
        screen->SetRoot(nullptr);
    }
}

} // namespace
} // namespace glint::test
