// The sound widget on the real engine with the recording audio device: the start and cycle
// delays, waiting for the end of a sound, retrying a cue that cannot play, pausing and
// restarting.
#include <gtest/gtest.h>

#include "engine/core/sound_cues.h"
#include "engine/storage/hier_storage.h"
#include "support/engine_harness.h"
#include "widgets/support/test_screen.h"
#include "widgets/visual/sound_widget.h"

namespace glint::test {
namespace {

// Time moves only through Run and a sound ends only when a test sets its channel to Stopped, so
// the delays can be checked to the frame.
class SoundWidgetTest : public EngineTest {
protected:
    void SetUp() override
    {
        StartShown();
        WriteFile("data/click.wav", "wave");
        // One playback at a time: a busy sample gives no channel.
        Ref<IHierStorage> list = ParseStorage(R"(<resources><content>)"
                                              R"(<resource name="click" type="SoundResource" file="data\click.wav" maxplaybacks="1"/>)"
                                              R"(</content></resources>)");
        Engine().LoadResources(list.Get(), "test", false);
        screen = Create<TTestScreen>();
        screen->SetEngine(&Engine());
    }
    void TearDown() override { screen->SetRoot(nullptr); }

    // Loads a widget whose cue "jingle" plays the resource "click". The local Ref is gone on
    // return, so the reference is good only while the screen keeps the widget as its root.
    TSoundWidget& Widget(std::string_view attributes)
    {
        Ref<IHierStorage> element = ParseStorage(
            R"(<widget type="sound_widget" name="sound" resourcename="jingle" )" + std::string(attributes) +
            R"(><sounds><sound name="jingle" resourcename="click"/></sounds></widget>)");
        Ref<TSoundWidget> widget = Query<TSoundWidget>(CreateTypedFromElement(element.Get()));
        EXPECT_TRUE(widget);
        screen->SetRoot(widget);
        // Drops what was recorded so far, so that the counts in the tests start at the widget's
        // first frame.
        Audio().ClearCalls();
        return *widget;
    }
    // Plays of a channel (the engine passes on a missing channel too, which plays nothing).
    std::size_t Plays()
    {
        std::size_t plays = 0;
        for (const TAudioCall& call : Audio().Calls(TAudioOp::ChannelPlay))
            if (call.args.at(0) != kNoAudioHandle) ++plays;
        return plays;
    }
    // Frames of dt ms each.
    void Run(int frames, int32_t dt)
    {
        for (int i = 0; i < frames; ++i) screen->Frame(dt);
    }

    Ref<TTestScreen> screen;
};

TEST_F(SoundWidgetTest, ALoopingSoundPlaysWaitsForItsEndThenForTheCycleDelay)
{
    TSoundWidget& widget = Widget(R"(loop="yes" startdelaytime="100" cycledelaytime="1000")");
    // 9 frames of 10 ms make 90 ms, short of the 100 ms delay; the tenth frame reaches it and
    // plays.
    Run(9, 10);
    EXPECT_EQ(Plays(), 0u) << "still in the start delay";
    Run(1, 10);
    ASSERT_EQ(Plays(), 1u);
    EXPECT_EQ(widget.GetState(), TSoundWidget::kPlaying);
    const AudioHandle channel = widget.GetChannel();
    ASSERT_NE(channel, kNoAudioHandle);
    // 3 seconds is three times the cycle delay, so a delay counted from the start of the sound
    // would show up here as a second play.
    Run(300, 10);
    EXPECT_EQ(Plays(), 1u) << "the sound has not ended";

    Audio().SetActivity(channel, TChannelActivity::Stopped);
    Run(1, 10);
    EXPECT_EQ(widget.GetState(), TSoundWidget::kCycleDelay);
    // The frame that saw the end only entered the delay. 99 more frames make 990 ms, and the next
    // one completes the 1000.
    Run(99, 10);
    EXPECT_EQ(Plays(), 1u);
    Run(1, 10);
    EXPECT_EQ(Plays(), 2u) << "played again a second after the end";
    EXPECT_EQ(widget.GetState(), TSoundWidget::kPlaying);
}

TEST_F(SoundWidgetTest, ASoundThatIsNotLoopedStopsAtItsEnd)
{
    // With neither attribute given there is no loop and no start delay, so the first frame already
    // plays.
    TSoundWidget& widget = Widget("");
    Run(1, 10);
    ASSERT_EQ(Plays(), 1u);
    Audio().SetActivity(widget.GetChannel(), TChannelActivity::Stopped);
    Run(100, 10);
    EXPECT_EQ(Plays(), 1u);
    EXPECT_EQ(widget.GetState(), TSoundWidget::kStopped);
    EXPECT_FALSE(widget.GetActive());
}

TEST_F(SoundWidgetTest, ACueThatCannotPlayIsTriedAgainAbout200msLater)
{
    // The one playback of the sample is taken: the cue gets no channel.
    Ref<TSound> other = Create<TSound>();
    other->Load(ParseStorage(R"(<sound resourcename="click"/>)").Get());
    // Holds the sample's only channel for as long as the test leaves it active.
    const AudioHandle busy = Engine().PlaySound(other.Get());
    ASSERT_NE(busy, kNoAudioHandle);
    TSoundWidget& widget = Widget(R"(startdelaytime="0")");
    Run(100, 10); // one second
    EXPECT_EQ(widget.GetState(), TSoundWidget::kStartDelay);
    EXPECT_EQ(Plays(), 0u);
    // Widget() cleared the record, so the request made for the busy sound is not counted. One
    // second at about 200 ms a try gives 5 tries, or 6 with the one at the start.
    const std::size_t tries = Audio().Calls(TAudioOp::SampleGetChannel).size();
    EXPECT_GE(tries, 5u);
    EXPECT_LE(tries, 6u);
    // Once the sample is free the next try plays.
    Audio().SetActivity(busy, TChannelActivity::Stopped);
    // 200 ms, long enough for the next try to fall within it.
    Run(20, 10);
    EXPECT_EQ(Plays(), 1u);
    EXPECT_EQ(widget.GetState(), TSoundWidget::kPlaying);
}

TEST_F(SoundWidgetTest, PausingSilencesItAndOnlyARestartPlaysAgain)
{
    TSoundWidget& widget = Widget(R"(loop="yes" startdelaytime="50")");
    Run(5, 10);
    ASSERT_EQ(Plays(), 1u);
    const AudioHandle channel = widget.GetChannel();
    widget.Pause();
    // Pausing must stop the very channel that was playing, and stop it once.
    const std::vector<TAudioCall> stops = Audio().Calls(TAudioOp::ChannelStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].args, (std::vector<std::int64_t>{channel}));
    EXPECT_EQ(widget.GetState(), TSoundWidget::kStopped);
    widget.Resume();
    // 2 seconds, far beyond the 50 ms start delay, so a resumed widget would have had time to
    // play.
    Run(200, 10);
    EXPECT_EQ(Plays(), 1u) << "resuming does not play it again";

    widget.Restart();
    // A restart goes through the start delay again: 40 ms is too early, the fifth frame makes it
    // 50.
    Run(4, 10);
    EXPECT_EQ(Plays(), 1u) << "the start delay first";
    Run(1, 10);
    EXPECT_EQ(Plays(), 2u);
}

TEST_F(SoundWidgetTest, EveryKeyIsWrittenOnSave)
{
    TSoundWidget& widget = Widget(R"(cycledelaytime="30")");
    // Saving into a bare element shows that keys the widget was not given, "loop" and
    // "startdelaytime", are written with their defaults too.
    Ref<IHierStorage> saved = ParseStorage("<widget/>");
    widget.SaveToStorage(saved.Get());
    EXPECT_EQ(ReadTextAttr(saved.Get(), "resourcename", ""), "jingle");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "loop", ""), "no");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "startdelaytime", ""), "0");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "cycledelaytime", ""), "30");
    EXPECT_EQ(saved->GetChildCount("sounds"), 1);
}

} // namespace
} // namespace glint::test
