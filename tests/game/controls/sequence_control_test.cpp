/*
 * Tests a control that shows its children one after another as steps, moved on by a clock or by
 * mouse presses. Time enters through Frame and Run, presses through Mouse, and the tests read the
 * one visible child, the clock and the end event. No step is current after loading; the first
 * update that finds the clock at 0 or later, or a press, starts the first. The last step stays on
 * show after the end is reported.
 */
#include "game/controls/sequence_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"

namespace glint::test {
namespace {

// A sequence of 100x100 at 0,0 with the steps a, b and c (b visible in its element).
std::string SequenceXml(std::string_view attributes, bool withSteps = true)
{
    return std::string(R"(<widget type="SequenceControl" name="seq" visible="yes" mousestop="yes" width="100" height="100" )") +
           std::string(attributes) + "><widgets>" +
           (withSteps ? R"(<widget type="scene_sprite" name="a" width="100" height="100"/>
                          <widget type="scene_sprite" name="b" visible="yes" width="100" height="100"/>
                          <widget type="scene_sprite" name="c" width="100" height="100"/>)"
                      : "") +
           "</widgets></widget>";
}

class SequenceTest : public ControlTest {
protected:
    // Frames of 10 ms until the clock has run that long.
    void Run(int32_t ms)
    {
        // Time passes in whole frames: 990 makes 99 of them, and a value that is no multiple of 10
        // is rounded up.
        for (int32_t t = 0; t < ms; t += 10) Frame(10);
    }
    std::vector<TSentEvent> Finished(size_t count) { return std::vector<TSentEvent>(count, {"seq", 10}); }
};

TEST_F(SequenceTest, AfterLoadingEveryStepIsHiddenAndPaused)
{
    const Ref<TSequenceControl> seq = LoadControl<TSequenceControl>(SequenceXml(""));
    EXPECT_EQ(seq->StepCount(), 3);
    EXPECT_EQ(seq->GetCurrentStep(), -1);
    // Step b is visible in its element, so an empty result shows that loading hides the steps.
    EXPECT_TRUE(VisibleChildren(*seq).empty());
    for (const char* step : {"a", "b", "c"}) EXPECT_TRUE(seq->FindWidget(step)->GetPaused()) << step;
}

// The first frame starts step a and leaves the clock at 0. After 99 more frames the clock stands
// at 990 and a still shows; the next frame reaches 1000 and brings b, for which the clock starts
// again. On c, the last step, reaching 1000 sends the event and changes nothing on show.
TEST_F(SequenceTest, StepsByTime)
{
    const Ref<TSequenceControl> seq = Place<TSequenceControl>(SequenceXml(R"(step_duration_time="1000")"));
    Frame(10);
    EXPECT_EQ(VisibleChildren(*seq), Names{"a"});
    EXPECT_EQ(seq->GetCurrentTime(), 0);
    EXPECT_FALSE(seq->FindWidget("a")->GetPaused());
    Run(990);
    EXPECT_EQ(VisibleChildren(*seq), Names{"a"});
    Frame(10);
    EXPECT_EQ(VisibleChildren(*seq), Names{"b"});
    EXPECT_TRUE(seq->FindWidget("a")->GetPaused());
    Run(1000);
    EXPECT_EQ(VisibleChildren(*seq), Names{"c"});
    EXPECT_TRUE(TakeEvents().empty());
    Run(990);
    EXPECT_TRUE(TakeEvents().empty());
    Frame(10);
    EXPECT_EQ(TakeEvents(), Finished(1));
    EXPECT_EQ(VisibleChildren(*seq), Names{"c"});
    EXPECT_EQ(seq->GetCurrentStep(), 2);
    // The clock is not reset: the event comes again at every update.
    Run(30);
    EXPECT_EQ(TakeEvents(), Finished(3));
}

// With a duration of 0 time never moves the steps on, so 5000 ms leave a on show. A press of any
// button does; moves, releases and double clicks do not. On the last step each press reports the
// end once, and the frames after it report nothing.
TEST_F(SequenceTest, StepsByPressesOfAnyButton)
{
    const Ref<TSequenceControl> seq = Place<TSequenceControl>(SequenceXml(R"(step_duration_time="0")"));
    Frame(10);
    Run(5000);
    EXPECT_EQ(VisibleChildren(*seq), Names{"a"});
    struct Step {
        uint32_t message;
        Names shown;
        size_t events;
    };
    const Step steps[] = {
        {WM_MOUSEMOVE, {"a"}, 0},  {WM_LBUTTONUP, {"a"}, 0},    {WM_LBUTTONDBLCLK, {"a"}, 0},
        {WM_RBUTTONDOWN, {"b"}, 0}, {WM_MBUTTONDOWN, {"c"}, 0}, {WM_LBUTTONDOWN, {"c"}, 1},
        {WM_LBUTTONDOWN, {"c"}, 1},
    };
    for (const Step& step : steps) {
        (void)Mouse(step.message, 50, 50);
        EXPECT_EQ(VisibleChildren(*seq), step.shown) << step.message;
        EXPECT_EQ(TakeEvents(), Finished(step.events)) << step.message;
    }
    Run(100);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SequenceTest, ANegativeClockDelaysTheFirstStepUnlessPressed)
{
    const Ref<TSequenceControl> waiting =
        Place<TSequenceControl>(SequenceXml(R"(step_duration_time="1000" currenttime="-500")"));
    // The clock goes from -500 to -10, still short of the start. Ten more milliseconds bring it to
    // 0 and show a.
    Run(490);
    EXPECT_TRUE(VisibleChildren(*waiting).empty());
    Frame(10);
    EXPECT_EQ(VisibleChildren(*waiting), Names{"a"});
    root->GetWidgets()->Delete(TVariant("seq"));

    const Ref<TSequenceControl> pressed =
        Place<TSequenceControl>(SequenceXml(R"(step_duration_time="1000" currenttime="-500")"));
    // The clock is at -400 when the press comes. The press starts the first step at once and sets
    // the clock to 0, skipping the rest of the wait.
    Run(100);
    (void)Mouse(WM_LBUTTONDOWN, 50, 50);
    EXPECT_EQ(VisibleChildren(*pressed), Names{"a"});
    EXPECT_EQ(pressed->GetCurrentTime(), 0);
}

TEST_F(SequenceTest, APressGivesATabStopSequenceTheFocus)
{
    const Ref<TSequenceControl> seq = Place<TSequenceControl>(SequenceXml(R"(tabstop="yes")"));
    // The press takes the focus and starts step a, yet it is returned as unhandled.
    EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, 50, 50));
    EXPECT_EQ(screen->GetFocus(), Ref<IWidget>(seq));
    EXPECT_EQ(VisibleChildren(*seq), Names{"a"});
}

TEST_F(SequenceTest, WithoutStepsEveryUpdateReportsTheEnd)
{
    (void)Place<TSequenceControl>(SequenceXml(R"(step_duration_time="1000")", false));
    // There is no step to wait for, so the duration of 1000 does not matter: three frames give
    // three events.
    Run(30);
    EXPECT_EQ(TakeEvents(), Finished(3));
    const Ref<TSequenceControl> loose = LoadControl<TSequenceControl>(SequenceXml("", false));
    loose->Update(10); // no owner: nobody to tell
    EXPECT_EQ(loose->GetCurrentStep(), -1);
}

TEST_F(SequenceTest, TheStepDurationAsPropertyAndInXml)
{
    const Ref<TSequenceControl> seq = LoadControl<TSequenceControl>(SequenceXml(""));
    EXPECT_EQ(Attribute(SaveWidget(*seq).Get(), "step_duration_time"), "0");
    seq->SetProperty("step_duration_time", TVariant("750"));
    EXPECT_EQ(seq->GetProperty("step_duration_time"), TVariant(750));
    seq->SetProperty("step_duration_time", TVariant("soon"));
    // Text that is no number leaves the earlier 750 in place. In the XML the same text finds no
    // earlier value, and the duration stays 0.
    EXPECT_EQ(seq->GetStepDuration(), 750);
    EXPECT_EQ(Attribute(SaveWidget(*seq).Get(), "step_duration_time"), "750");
    EXPECT_EQ(LoadControl<TSequenceControl>(SequenceXml(R"(step_duration_time="soon")"))->GetStepDuration(), 0);
}

} // namespace
} // namespace glint::test
