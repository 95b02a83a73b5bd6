/*
 * Checks the audio devices that make no sound, and the helpers around them. The silent device has
 * to accept calls and answer zero or Stopped, while the recording device has to log calls with
 * their arguments and answers and keep an activity state for its handles. One script then runs
 * through IAudioDevice against both the recorder and the mixer, so that they agree on which
 * playback slot a sample gets. The rest covers that slot choice on its own, the replaceable device
 * factory and the packing of handles. Each device test builds its own device; the installed
 * factory is shared state and has to be put back.
 */
#include "platform/headless/headless_audio.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_handles.h"
#include "platform/audio/mixer.h"
#include "platform/sdl/sdl_audio.h"
#include "sound_bytes.h"

namespace glint {
namespace {

// These 64 bytes are not a real sound file. The recorder's expectations below see only their
// count, as the 64 logged for each load.
const std::vector<std::byte> kFile(64, std::byte{1});

TEST(SilentAudioDeviceTest, EverythingDoesNothingAndAnswersZero)
{
    TSilentAudioDevice device;
    EXPECT_FALSE(device.Init());
    device.Start();
    device.Pause();
    EXPECT_EQ(device.MusicLoad(kFile), kNoAudioHandle);
    // The refused handle goes straight into the next call, as it would from a caller that does not
    // check the load.
    const AudioHandle sample = device.SampleLoad(kFile, 4, true);
    EXPECT_EQ(sample, kNoAudioHandle);
    EXPECT_EQ(device.SampleGetChannel(sample), kNoAudioHandle);
    device.ChannelSetAttributes(0, 50, 0);
    device.ChannelSlideAttributes(0, kSlideToStop, 100);
    device.ChannelPlay(0, true);
    EXPECT_EQ(device.ChannelIsActive(0), TChannelActivity::Stopped);
    device.ChannelPause(0);
    device.ChannelStop(0);
    device.SampleStop(0);
    device.SampleFree(0);
    device.MusicFree(0);
    device.Free();
}

TEST(RecordingAudioDeviceTest, RecordsEveryCallInOrderWithItsArgumentsAndAnswer)
{
    TRecordingAudioDevice device;
    ASSERT_TRUE(device.Init());
    const AudioHandle music = device.MusicLoad(kFile, "music/a.mo3");
    const AudioHandle sample = device.SampleLoad(kFile, 3, true);
    const AudioHandle channel = device.SampleGetChannel(sample);
    device.ChannelSetAttributes(channel, 28, kPanUnchanged);
    device.ChannelPlay(channel, true);
    device.ChannelSlideAttributes(music, 30, 2000);
    const TChannelActivity activity = device.ChannelIsActive(channel);
    device.Pause();

    EXPECT_EQ(SplitAudioHandle(music).kind, TAudioHandleKind::Music);
    EXPECT_EQ(SplitAudioHandle(sample).kind, TAudioHandleKind::Sample);
    EXPECT_EQ(SplitAudioHandle(channel).kind, TAudioHandleKind::Channel);
    EXPECT_EQ(activity, TChannelActivity::Playing);
    // A file is logged by its size, a flag as 0 or 1, and a call without a result answers 0.
    // SampleLoad(kFile, 3, true) thus becomes {64, 3, 1} with the new handle as its answer, and
    // the 1 answered by ChannelIsActive stands for Playing.
    const std::vector<TAudioCall> expected = {
        {TAudioOp::Init, {}, "", 1},
        {TAudioOp::MusicLoad, {64}, "music/a.mo3", music},
        {TAudioOp::SampleLoad, {64, 3, 1}, "", sample},
        {TAudioOp::SampleGetChannel, {sample}, "", channel},
        {TAudioOp::ChannelSetAttributes, {channel, 28, kPanUnchanged}, "", 0},
        {TAudioOp::ChannelPlay, {channel, 1}, "", 0},
        {TAudioOp::ChannelSlideAttributes, {music, 30, 2000}, "", 0},
        {TAudioOp::ChannelIsActive, {channel}, "", 1},
        {TAudioOp::Pause, {}, "", 0},
    };
    EXPECT_EQ(device.Calls(), expected);
    EXPECT_EQ(device.Calls(TAudioOp::ChannelPlay).size(), 1u);
    // Entry 6 has an empty text, which is left out of the output; entry 1 shows a text that is
    // present, quoted after the numbers.
    EXPECT_EQ(expected[6].ToText(), "ChannelSlideAttributes(" + std::to_string(music) + ", 30, 2000) -> 0");
    EXPECT_EQ(expected[1].ToText(), "MusicLoad(64, \"music/a.mo3\") -> " + std::to_string(music));
}

TEST(RecordingAudioDeviceTest, ActivityFollowsTheCallsAndTheTest)
{
    TRecordingAudioDevice device;
    const AudioHandle music = device.MusicLoad(kFile);
    EXPECT_EQ(device.ChannelIsActive(music), TChannelActivity::Stopped);
    device.ChannelPlay(music, true);
    device.ChannelPause(music);
    EXPECT_EQ(device.ChannelIsActive(music), TChannelActivity::Paused);
    // Playing without a restart also brings a paused channel back, which the fade below relies on.
    device.ChannelPlay(music, false);
    // A fade to a stop keeps playing until the test lets the slides finish.
    device.ChannelSlideAttributes(music, kSlideToStop, 2000);
    EXPECT_EQ(device.ChannelIsActive(music), TChannelActivity::Playing);
    device.FinishSlides();
    EXPECT_EQ(device.ChannelIsActive(music), TChannelActivity::Stopped);
    // A slide cancelled by a new volume does not stop it.
    device.ChannelPlay(music, false);
    device.ChannelSlideAttributes(music, kSlideToStop, 2000);
    device.ChannelSetAttributes(music, 40, kPanUnchanged);
    device.FinishSlides();
    EXPECT_EQ(device.ChannelIsActive(music), TChannelActivity::Playing);

    const AudioHandle sample = device.SampleLoad(kFile, 2, false);
    const AudioHandle channel = device.SampleGetChannel(sample);
    device.ChannelPlay(channel, true);
    device.SetActivity(channel, TChannelActivity::Stopped); // the sound ended
    EXPECT_EQ(device.ChannelIsActive(channel), TChannelActivity::Stopped);
    device.ChannelPlay(channel, true);
    // The stop is given the sample's handle, yet it has to reach the channel that was taken from
    // that sample.
    device.SampleStop(sample);
    EXPECT_EQ(device.ChannelIsActive(channel), TChannelActivity::Stopped);

    // One switch makes both kinds of load fail; Init has its own.
    device.SetLoadsFail(true);
    EXPECT_EQ(device.SampleLoad(kFile, 1, false), kNoAudioHandle);
    EXPECT_EQ(device.MusicLoad(kFile), kNoAudioHandle);
    device.SetInitResult(false);
    EXPECT_FALSE(device.Init());

    // The music was still Playing after the cancelled slide, so Stopped here shows that Free ended
    // it.
    device.Free();
    EXPECT_EQ(device.ChannelIsActive(music), TChannelActivity::Stopped);
    EXPECT_EQ(device.SampleGetChannel(sample), kNoAudioHandle);
}

// The recording device hands out the handles the mixer would, under the same playback rule.
TEST(RecordingAudioDeviceTest, PlaybackRuleMatchesTheMixer)
{
    TRecordingAudioDevice recorder;
    TMixer mixer{nullptr, &DecodeWavWithSdl};
    // The sample loops and nothing is rendered, so in both devices the activity can change only
    // through the calls below.
    const test::Bytes wav = test::MakeWav16(test::ConstantPcm(1000, 500), 1, 44100);
    IAudioDevice* devices[] = {&recorder, &mixer};
    std::vector<std::vector<TChannelActivity>> seen;
    for (IAudioDevice* device : devices) {
        const AudioHandle sample = device->SampleLoad(wav, 2, true);
        const AudioHandle first = device->SampleGetChannel(sample);
        const AudioHandle second = device->SampleGetChannel(sample);
        device->ChannelPlay(first, true);
        device->ChannelPlay(second, true);
        EXPECT_EQ(device->SampleGetChannel(sample), kNoAudioHandle); // both busy
        device->ChannelStop(second);
        const AudioHandle third = device->SampleGetChannel(sample); // takes the stopped second
        device->ChannelPlay(third, true);
        std::vector<TChannelActivity> activity;
        for (AudioHandle h : {first, second, third}) activity.push_back(device->ChannelIsActive(h));
        seen.push_back(activity);
        // The handles differ but the slot is the same one, so the comparison is made on the index
        // alone.
        EXPECT_EQ(SplitAudioHandle(third).index, SplitAudioHandle(second).index);
    }
    // The second handle reads Stopped although its slot is playing: the slot now belongs to the
    // third handle, and the old one no longer matches it.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], (std::vector<TChannelActivity>{TChannelActivity::Playing, TChannelActivity::Stopped,
                                                     TChannelActivity::Playing}));
}

TEST(PlaybackRuleTest, ChoosesNewThenTheOldestStoppedAndNeverCutsABusyOne)
{
    using C = TPlaybackChoice;
    // A slot is given as busy or not, then an order number in which lower means older. In "oldest
    // stopped", slots 1 and 2 are free with numbers 5 and 3, so slot 2 is chosen; slot 0 is older
    // still but busy, and is passed over.
    struct Case {
        const char* name;
        std::vector<TPlaybackSlotState> slots;
        std::size_t limit;
        TPlaybackChoice choice;
    } cases[] = {
        {"below the limit", {{true, 1}}, 2, {C::New}},
        {"empty", {}, 1, {C::New}},
        {"oldest stopped", {{true, 1}, {false, 5}, {false, 3}}, 3, {C::Reuse, 2}},
        {"all busy", {{true, 7}, {true, 2}, {true, 4}}, 3, {C::Refuse}},
        {"stopped before older busy", {{true, 1}, {false, 9}}, 2, {C::Reuse, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ChoosePlaybackSlot(c.slots, c.limit), c.choice) << c.name;
}

TEST(AudioDeviceFactoryTest, EngineGetsTheDeviceTheProgramInstalled)
{
    // Holds only while no factory is installed, so a test that installs one has to restore the
    // previous one, as this test does at its end.
    EXPECT_EQ(CreateAudioDevice(), nullptr);
    const AudioDeviceFactory previous = SetAudioDeviceFactory([] { return std::make_unique<TRecordingAudioDevice>(); });
    const std::unique_ptr<IAudioDevice> device = CreateAudioDevice();
    EXPECT_NE(dynamic_cast<TRecordingAudioDevice*>(device.get()), nullptr);
    SetAudioDeviceFactory(previous);
    EXPECT_EQ(CreateAudioDevice(), nullptr);
}

TEST(AudioHandleTest, CarriesKindGenerationAndIndexAndIsNeverZero)
{
    // Kind, generation and index are packed at the top of their ranges, so a field that spilled
    // into its neighbour would change one of the parts read back.
    const AudioHandle handle = MakeAudioHandle(TAudioHandleKind::Channel, kMaxAudioGeneration, 0xFFFF);
    const TAudioHandleParts parts = SplitAudioHandle(handle);
    EXPECT_EQ(parts.kind, TAudioHandleKind::Channel);
    EXPECT_EQ(parts.generation, kMaxAudioGeneration);
    EXPECT_EQ(parts.index, 0xFFFFu);
    // Index 0 is valid, so the kind and a generation of at least 1 are what keep this handle apart
    // from kNoAudioHandle.
    EXPECT_NE(MakeAudioHandle(TAudioHandleKind::Music, 1, 0), kNoAudioHandle);
    EXPECT_EQ(NextAudioGeneration(kMaxAudioGeneration), 1u); // wraps past 0
}

} // namespace
} // namespace glint
