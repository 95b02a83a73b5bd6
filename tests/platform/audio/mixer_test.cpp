/*
 * Renders the mixer offline and checks the frames it produces against levels worked out by hand.
 * The fixture loads samples of one constant value, plays them through channels and pulls frames
 * itself, so time passes only when a test renders and a level gives the gain directly. On that
 * base the tests cover volume, pan, slides, pausing, looping, playback limits, stale handles and
 * clipping. A second fixture adds a tiny looping module to check music, which is played through
 * its own handle instead of a channel taken from a sample. Channels add up in the output, so tests
 * that loop over cases stop each channel before the next.
 */
#include "platform/audio/mixer.h"

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_handles.h"
#include "platform/sdl/sdl_audio.h"
#include "sound_bytes.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::ConstantPcm;
using test::MakeWav16;

// Sixteen-bit samples are divided by 32768 on their way to float, so 16384 gives 0.5, which leaves
// room for two such channels before the mix clips.
constexpr std::int16_t kHalf = 16384; // 0.5 as a float sample
// Frames in one second at the 44100 Hz of the test sounds. A slide of some milliseconds covers
// that many times kSecond / 1000 frames.
constexpr std::size_t kSecond = 44100;

// An offline mixer (no output: the test pulls the frames) with constant-level samples, whose
// rendered level shows the gain of a channel exactly.
class MixerTest : public ::testing::Test {
protected:
    // Builds a mono WAV in memory and loads it through the mixer's decoder. A failed load is
    // reported here, but the test goes on with the empty handle.
    AudioHandle LoadConstant(std::size_t frames, bool loop, int maxPlaybacks = 1, std::int16_t value = kHalf)
    {
        const test::Bytes wav = MakeWav16(ConstantPcm(value, frames), 1, 44100);
        const AudioHandle sample = m_mixer.SampleLoad(wav, maxPlaybacks, loop);
        EXPECT_NE(sample, kNoAudioHandle);
        return sample;
    }
    // A looping constant sample's channel, playing at full volume.
    AudioHandle PlayConstant(int volume = 100, int pan = 0)
    {
        // Each call loads a fresh sample with a limit of one playback, so a channel is available
        // whatever is already playing. The attributes are set before the start, so the first frame
        // already has the right level.
        const AudioHandle channel = m_mixer.SampleGetChannel(LoadConstant(1000, true));
        m_mixer.ChannelSetAttributes(channel, volume, pan);
        m_mixer.ChannelPlay(channel, true);
        return channel;
    }
    std::vector<float> Render(std::size_t frames)
    {
        // The buffer starts at -7, a value outside the clipped range of -1 to 1, so any sample
        // that Render leaves unwritten shows up, even where silence is expected.
        std::vector<float> out(frames * 2, -7.0f);
        m_mixer.Render(out.data(), frames);
        return out;
    }
    // The left and right level of the last frame rendered.
    std::pair<float, float> LevelAfter(std::size_t frames)
    {
        // Frames are interleaved left then right, so the last two values are the last frame. At
        // least one frame has to be rendered, or these indexes fall outside the vector.
        const std::vector<float> out = Render(frames);
        return {out[out.size() - 2], out[out.size() - 1]};
    }
    static bool Silent(const std::vector<float>& out)
    {
        // Compares with exact zero, because a stopped or paused channel has to add nothing at all,
        // not just very little.
        for (float s : out)
            if (s != 0.0f) return false;
        return true;
    }

    TMixer m_mixer{nullptr, &DecodeWavWithSdl};
};

TEST_F(MixerTest, VolumeMapsLinearlyToAmplitudeAndClamps)
{
    // Out of range volumes are held to 0 and 100: 150 gives the same 0.5 as 100, and -5 gives
    // silence.
    struct Case {
        int volume;
        float level; // of a 0.5 sample
    } cases[] = {{100, 0.5f}, {50, 0.25f}, {10, 0.05f}, {0, 0.0f}, {150, 0.5f}, {-5, 0.0f}};
    for (const Case& c : cases) {
        const AudioHandle channel = PlayConstant(c.volume);
        EXPECT_NEAR(LevelAfter(64).first, c.level, 1e-6) << c.volume;
        m_mixer.ChannelStop(channel);
    }
}

TEST_F(MixerTest, UnchangedVolumeAndPanKeepTheirValues)
{
    // At volume 40 the 0.5 sample gives 0.2 on the left; a pan of -50 halves the right side to
    // 0.1. Both values have to survive the call below.
    const AudioHandle channel = PlayConstant(40, -50);
    m_mixer.ChannelSetAttributes(channel, kVolumeUnchanged, kPanUnchanged);
    const auto [left, right] = LevelAfter(64);
    EXPECT_NEAR(left, 0.2f, 1e-6);
    EXPECT_NEAR(right, 0.1f, 1e-6);
}

TEST_F(MixerTest, PanLawLowersTheFarSideLinearlyAndKeepsTheCentre)
{
    // Only the side away from the pan is lowered. A pan of 25 leaves the right at 0.5 and takes a
    // quarter off the left: 0.5 * 0.75 = 0.375. Values beyond 100 either way act like 100.
    struct Case {
        int pan;
        float left;
        float right;
    } cases[] = {{0, 0.5f, 0.5f},    {-100, 0.5f, 0.0f}, {100, 0.0f, 0.5f},   {-50, 0.5f, 0.25f},
                 {25, 0.375f, 0.5f}, {300, 0.0f, 0.5f},  {-300, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        const AudioHandle channel = PlayConstant(100, c.pan);
        const auto [left, right] = LevelAfter(64);
        EXPECT_NEAR(left, c.left, 1e-6) << c.pan;
        EXPECT_NEAR(right, c.right, 1e-6) << c.pan;
        m_mixer.ChannelStop(channel);
    }
}

TEST_F(MixerTest, SlideReachesItsTargetAfterItsTimeOfRenderedAudioLinearInBetween)
{
    // The end differs from the target in two cases. A target of 150 is limited to 100 before the
    // slope is taken, so from 30 the quarter point is 47.5, not 60; a slide to a stop falls to 0.
    struct Case {
        int start;
        int target;
        int ms;
        float end; // volume at the end
    } cases[] = {{0, 100, 2000, 100}, {100, 20, 500, 20}, {30, 150, 100, 100}, {80, kSlideToStop, 1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target) + " over " + std::to_string(c.ms));
        const AudioHandle channel = PlayConstant(c.start);
        m_mixer.ChannelSlideAttributes(channel, c.target, c.ms);
        // For 100 to 20 over 500 ms this is 22050 frames. A quarter of the way the volume is 80, a
        // level of 0.4, and halfway it is 60, a level of 0.3.
        const std::size_t frames = static_cast<std::size_t>(c.ms) * kSecond / 1000;
        const float middle = (static_cast<float>(c.start) + c.end) / 2.0f;
        // Rendered in uneven pieces: the slide follows the frames, not the calls.
        EXPECT_NEAR(LevelAfter(frames / 4).first, 0.5f * (c.start + (c.end - c.start) / 4.0f) / 100.0f, 1e-4);
        EXPECT_NEAR(LevelAfter(frames / 2 - frames / 4).first, 0.5f * middle / 100.0f, 1e-4);
        // Stops one frame short of the end, so the next checks show that the channel still plays
        // there and that the very last frame completes the slide.
        Render(frames - frames / 2 - 1);
        EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Playing);
        EXPECT_NEAR(LevelAfter(1).first, 0.5f * c.end / 100.0f, 1e-4);
        if (c.target == kSlideToStop) {
            EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Stopped);
            EXPECT_TRUE(Silent(Render(256)));
        } else {
            EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Playing);
            EXPECT_NEAR(LevelAfter(1000).first, 0.5f * c.end / 100.0f, 1e-6);
        }
        m_mixer.ChannelStop(channel);
    }
}

TEST_F(MixerTest, SlideWithoutTimeAppliesAtOnce)
{
    const AudioHandle fading = PlayConstant(100);
    // With no time to spread the change over, the first frame is already at 0.5 * 0.3 = 0.15. The
    // stop below has to show even before another frame is rendered.
    m_mixer.ChannelSlideAttributes(fading, 30, 0);
    EXPECT_NEAR(LevelAfter(1).first, 0.15f, 1e-6);
    m_mixer.ChannelSlideAttributes(fading, kSlideToStop, 0);
    EXPECT_EQ(m_mixer.ChannelIsActive(fading), TChannelActivity::Stopped);
}

TEST_F(MixerTest, SettingTheVolumeEndsARunningSlideAndANewSlideReplacesIt)
{
    const AudioHandle channel = PlayConstant(100);
    m_mixer.ChannelSlideAttributes(channel, kSlideToStop, 1000);
    Render(kSecond / 2);
    m_mixer.ChannelSetAttributes(channel, 60, kPanUnchanged);
    // A whole second is longer than what was left of the slide to a stop, so a slide still running
    // would have ended the channel by now.
    EXPECT_NEAR(LevelAfter(kSecond).first, 0.3f, 1e-6);
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Playing);

    m_mixer.ChannelSlideAttributes(channel, kSlideToStop, 1000);
    Render(kSecond / 2);
    m_mixer.ChannelSlideAttributes(channel, 100, 100); // from 30, where the first one got
    // Half a second of the slide from 60 to 0 leaves 30. The new one lasts 4410 frames, so after
    // 2205 of them the volume is 65 and the level 0.325.
    EXPECT_NEAR(LevelAfter(kSecond / 20).first, 0.325f, 1e-4);
    EXPECT_NEAR(LevelAfter(kSecond / 20).first, 0.5f, 1e-6);
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Playing);
}

TEST_F(MixerTest, PausedChannelCountsAsActiveAndItsSlideWaits)
{
    const AudioHandle channel = PlayConstant(0);
    m_mixer.ChannelSlideAttributes(channel, 100, 1000);
    EXPECT_NEAR(LevelAfter(kSecond / 2).first, 0.25f, 1e-4);
    m_mixer.ChannelPause(channel);
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Paused);
    EXPECT_TRUE(Silent(Render(kSecond)));
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Paused);
    m_mixer.ChannelPlay(channel, false);
    // The level carries on at 0.25 where the pause left it. Had the slide run on during the silent
    // second, it would already be at 0.5.
    EXPECT_NEAR(LevelAfter(1).first, 0.25f, 1e-4);
    // This frame count and the single frame above make up the remaining half second exactly.
    EXPECT_NEAR(LevelAfter(kSecond / 2 - 1).first, 0.5f, 1e-6);
}

TEST_F(MixerTest, PausedOutputRendersSilenceAndHoldsEverything)
{
    const AudioHandle channel = PlayConstant(100);
    m_mixer.ChannelSlideAttributes(channel, kSlideToStop, 100);
    // Pausing the output is not pausing a channel: the channel still reports Playing, although
    // neither its position nor its slide moves.
    m_mixer.Pause();
    EXPECT_TRUE(Silent(Render(kSecond)));
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Playing);
    m_mixer.Start();
    // The slide lasts 4410 frames and used up none of them during the paused second, so 2205
    // frames bring it to half volume.
    EXPECT_NEAR(LevelAfter(kSecond / 20).first, 0.25f, 1e-4);
    Render(kSecond / 20);
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Stopped);
}

TEST_F(MixerTest, SampleLoopsOrEndsAndResumesWhereItWas)
{
    std::vector<std::int16_t> ramp(100);
    // Every frame gets its own value, from 256 up to 25600, so a rendered level tells the exact
    // position in the sample.
    std::iota(ramp.begin(), ramp.end(), std::int16_t{1});
    for (std::int16_t& s : ramp) s = static_cast<std::int16_t>(s * 256);
    const test::Bytes wav = MakeWav16(ramp, 1, 44100);
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        const AudioHandle channel = m_mixer.SampleGetChannel(m_mixer.SampleLoad(wav, 1, loop));
        m_mixer.ChannelPlay(channel, true);
        // The 250 frames are two and a half passes of the 100-frame sample. The looping one is
        // left at frame 50, while the other ends after its first pass and gives silence from frame
        // 100 on.
        const std::vector<float> out = Render(250);
        for (std::size_t i = 0; i < 250; ++i) {
            const float expected = loop || i < 100 ? ramp[i % 100] / 32768.0f : 0.0f;
            ASSERT_NEAR(out[2 * i], expected, 1e-6) << i;
        }
        EXPECT_EQ(m_mixer.ChannelIsActive(channel), loop ? TChannelActivity::Playing : TChannelActivity::Stopped);

        // Stopped in the middle, it goes on from there; restarted, from the start; a sample
        // that had ended starts again.
        m_mixer.ChannelStop(channel);
        if (loop) {
            m_mixer.ChannelPlay(channel, false);
            EXPECT_NEAR(Render(1)[0], ramp[50] / 32768.0f, 1e-6);
        }
        // The looping sample is restarted explicitly. The other gets no restart flag, yet has to
        // begin at frame 0, because it had already reached its end.
        m_mixer.ChannelPlay(channel, loop);
        EXPECT_NEAR(Render(1)[0], ramp[0] / 32768.0f, 1e-6);
        m_mixer.ChannelStop(channel);
    }
}

TEST_F(MixerTest, PlaybackLimitReusesStoppedChannelsAndRefusesWhenAllAreBusy)
{
    const AudioHandle sample = LoadConstant(1000, true, 2);
    const AudioHandle first = m_mixer.SampleGetChannel(sample);
    const AudioHandle second = m_mixer.SampleGetChannel(sample);
    // The first channel has not been played yet, but below the limit of 2 the sample still hands
    // out a second slot instead of reusing it.
    ASSERT_NE(first, second);
    m_mixer.ChannelPlay(first, true);
    m_mixer.ChannelPlay(second, true);
    // Two channels at 0.5 add up to 1.0, so the level shows that both are heard.
    EXPECT_NEAR(LevelAfter(16).first, 1.0f, 1e-6);

    // Both busy: no channel, and neither playing one is cut off.
    EXPECT_EQ(m_mixer.SampleGetChannel(sample), kNoAudioHandle);
    EXPECT_EQ(m_mixer.ChannelIsActive(first), TChannelActivity::Playing);
    EXPECT_EQ(m_mixer.ChannelIsActive(second), TChannelActivity::Playing);

    // A stopped playback is taken again (a paused one counts as busy), and its old handle
    // goes stale.
    m_mixer.ChannelPause(second);
    m_mixer.ChannelStop(first);
    const AudioHandle third = m_mixer.SampleGetChannel(sample);
    ASSERT_NE(third, kNoAudioHandle);
    EXPECT_EQ(m_mixer.ChannelIsActive(second), TChannelActivity::Paused);
    m_mixer.ChannelPlay(first, true); // stale: nothing
    // The third handle has the slot that the first one had. If the stale handle still reached it,
    // the play call above would have started it.
    EXPECT_EQ(m_mixer.ChannelIsActive(third), TChannelActivity::Stopped);
    m_mixer.ChannelPlay(third, true);
    m_mixer.ChannelPlay(second, false);
    EXPECT_NEAR(LevelAfter(16).first, 1.0f, 1e-6);
}

TEST_F(MixerTest, PlaybackLimitBelowOneCountsAsOne)
{
    // A limit of 0 still allows one playback; the second request is then refused because that one
    // is busy.
    const AudioHandle sample = LoadConstant(1000, true, 0);
    const AudioHandle first = m_mixer.SampleGetChannel(sample);
    m_mixer.ChannelPlay(first, true);
    EXPECT_EQ(m_mixer.SampleGetChannel(sample), kNoAudioHandle);
    EXPECT_EQ(m_mixer.ChannelIsActive(first), TChannelActivity::Playing);
}

TEST_F(MixerTest, StaleAndWrongKindHandlesAreHarmless)
{
    // This channel has to come through the whole loop untouched; the level at the end is its
    // alone.
    const AudioHandle playing = PlayConstant(100);
    const AudioHandle sample = LoadConstant(1000, true, 2);
    const AudioHandle freedSample = LoadConstant(1000, true, 2);
    const AudioHandle freedChannel = m_mixer.SampleGetChannel(freedSample);
    m_mixer.ChannelPlay(freedChannel, true);
    m_mixer.SampleFree(freedSample);
    // The freed slots are handed out again: the old handles must not reach the new owners.
    const AudioHandle reloaded = LoadConstant(1000, true, 2);
    const AudioHandle reloadedChannel = m_mixer.SampleGetChannel(reloaded);
    // Without this reuse of both slots, the stale handles would point at nothing and the loop
    // below would prove little.
    ASSERT_EQ(SplitAudioHandle(reloaded).index, SplitAudioHandle(freedSample).index);
    ASSERT_EQ(SplitAudioHandle(reloadedChannel).index, SplitAudioHandle(freedChannel).index);

    struct Case {
        const char* name;
        AudioHandle handle;
    } cases[] = {
        {"none", kNoAudioHandle},
        {"sample used as a channel", sample},
        {"channel of a freed sample", freedChannel},
        {"freed sample", freedSample},
        {"slot never made", MakeAudioHandle(TAudioHandleKind::Channel, 1, 999)},
        {"kind none", MakeAudioHandle(TAudioHandleKind::None, 1, 0)},
        {"all bits", 0xFFFFFFFFu},
    };
    // Play comes last among the channel calls, so a handle that wrongly reached a channel would
    // leave it Playing for the check that follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_mixer.ChannelSetAttributes(c.handle, 0, 100);
        m_mixer.ChannelSlideAttributes(c.handle, kSlideToStop, 0);
        m_mixer.ChannelPause(c.handle);
        m_mixer.ChannelStop(c.handle);
        m_mixer.ChannelPlay(c.handle, true);
        m_mixer.SampleStop(c.handle);
        EXPECT_EQ(m_mixer.ChannelIsActive(c.handle), TChannelActivity::Stopped);
        // This sample handle is live, so it may still hand out a channel and must not be freed
        // here; it is wrong only as a channel or as music.
        if (c.handle != sample) {
            EXPECT_EQ(m_mixer.SampleGetChannel(c.handle), kNoAudioHandle);
        }
        m_mixer.MusicFree(c.handle);
        if (c.handle != sample) m_mixer.SampleFree(c.handle);
    }
    EXPECT_EQ(m_mixer.SampleGetChannel(playing), kNoAudioHandle);
    EXPECT_EQ(m_mixer.ChannelIsActive(playing), TChannelActivity::Playing);
    EXPECT_EQ(m_mixer.ChannelIsActive(reloadedChannel), TChannelActivity::Stopped);
    // If a stale handle had got through, its volume of 0 and pan of 100 would have changed these
    // levels, or a second channel would have raised them.
    const auto [left, right] = LevelAfter(64);
    EXPECT_NEAR(left, 0.5f, 1e-6);
    EXPECT_NEAR(right, 0.5f, 1e-6);
}

TEST_F(MixerTest, SampleStopEndsEveryPlaybackOfThatSampleOnly)
{
    const AudioHandle other = PlayConstant(100);
    const AudioHandle sample = LoadConstant(1000, true, 3);
    std::vector<AudioHandle> channels;
    for (int i = 0; i < 3; ++i) {
        channels.push_back(m_mixer.SampleGetChannel(sample));
        m_mixer.ChannelPlay(channels.back(), true);
    }
    // One of the three is paused first, because SampleStop has to end paused playbacks as well as
    // playing ones.
    m_mixer.ChannelPause(channels[1]);
    m_mixer.SampleStop(sample);
    for (AudioHandle c : channels) EXPECT_EQ(m_mixer.ChannelIsActive(c), TChannelActivity::Stopped);
    EXPECT_EQ(m_mixer.ChannelIsActive(other), TChannelActivity::Playing);
    EXPECT_NEAR(LevelAfter(16).first, 0.5f, 1e-6);
}

TEST_F(MixerTest, FreeMakesEveryHandleStale)
{
    const AudioHandle sample = LoadConstant(1000, true, 2);
    const AudioHandle channel = m_mixer.SampleGetChannel(sample);
    m_mixer.ChannelPlay(channel, true);
    ASSERT_TRUE(m_mixer.Init());
    // Free drops the loaded samples and their channels too, so a sample has to be loaded again
    // after the next Init, as PlayConstant does.
    m_mixer.Free();
    EXPECT_EQ(m_mixer.ChannelIsActive(channel), TChannelActivity::Stopped);
    EXPECT_EQ(m_mixer.SampleGetChannel(sample), kNoAudioHandle);
    EXPECT_TRUE(Silent(Render(64)));
    // Usable again after a new start.
    ASSERT_TRUE(m_mixer.Init());
    PlayConstant(100);
    EXPECT_NEAR(LevelAfter(16).first, 0.5f, 1e-6);
}

TEST_F(MixerTest, MixClipsAndRendersSixteenBitsAlike)
{
    const AudioHandle sample = LoadConstant(1000, true, 4);
    for (int i = 0; i < 3; ++i) m_mixer.ChannelPlay(m_mixer.SampleGetChannel(sample), true);
    EXPECT_NEAR(LevelAfter(16).first, 1.0f, 1e-6); // 1.5 clipped
    std::vector<std::int16_t> out(32, 0);
    m_mixer.RenderS16(out.data(), 16);
    // Index 30 is the left side of the last of 16 frames. The clipped 1.0 becomes 32767, the
    // largest 16-bit value, where scaling by 32768 would overflow.
    EXPECT_EQ(out[30], 32767);
    m_mixer.SampleStop(sample);
    const AudioHandle quiet = m_mixer.SampleGetChannel(sample);
    m_mixer.ChannelSetAttributes(quiet, 50, -100);
    m_mixer.ChannelPlay(quiet, true);
    m_mixer.RenderS16(out.data(), 16);
    // Half volume on the 0.5 sample is 0.25, or about 8192 in 16 bits; a tolerance of 1 leaves the
    // rounding open. The full left pan makes the right side exactly 0.
    EXPECT_NEAR(out[30], 8192, 1);
    EXPECT_EQ(out[31], 0);
}

// A module whose song is two rows at speed 1 (40 ms), its note a looping square wave.
class MixerModuleTest : public MixerTest {
protected:
    void SetUp() override
    {
        // In the first row, effect F with 1 sets the speed to one tick, and effect D in the second
        // row ends the pattern there. At the default 20 ms a tick the song lasts 40 ms instead of
        // running through all 64 rows.
        const test::Bytes mod = test::MakeMod(test::SquareWave(64, 16, 64), true,
                                              {{0, 0, 428, 1, 0xF, 1}, {1, 0, 0, 0, 0xD, 0}});
        m_music = m_mixer.MusicLoad(mod);
        ASSERT_NE(m_music, kNoAudioHandle);
    }
    // Gives the largest absolute value of either side from the given frame on, or 0 if no frames
    // are left. Music is checked by peak because its wave has no constant level.
    static float Peak(const std::vector<float>& out, std::size_t fromFrame)
    {
        float peak = 0.0f;
        for (std::size_t i = fromFrame * 2; i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
        return peak;
    }
    AudioHandle m_music = kNoAudioHandle;
};

TEST_F(MixerModuleTest, MusicIsItsOwnChannelAndLoopsForEver)
{
    EXPECT_EQ(m_mixer.ChannelIsActive(m_music), TChannelActivity::Stopped);
    // Music is played through the handle its load returned, so asking for a channel of it, as for
    // a sample, gives none.
    EXPECT_EQ(m_mixer.SampleGetChannel(m_music), kNoAudioHandle);
    m_mixer.ChannelPlay(m_music, true);
    const std::vector<float> out = Render(2 * kSecond); // fifty passes of the song
    EXPECT_GT(Peak(out, 0), 0.01f);
    // Looks only at the last tenth of a second, since the peak of the whole buffer would also pass
    // if the song had fallen silent after one pass.
    EXPECT_GT(Peak(out, 2 * kSecond - kSecond / 10), 0.01f);
    EXPECT_EQ(m_mixer.ChannelIsActive(m_music), TChannelActivity::Playing);
}

TEST_F(MixerModuleTest, RestartPlaysFromTheBeginningAgain)
{
    m_mixer.ChannelPlay(m_music, true);
    const std::vector<float> first = Render(kSecond / 10);
    // Together with the tenth before it, this leaves playback 433 ms in, partway through a 40 ms
    // pass, so the song is not at its beginning by chance when it is restarted.
    Render(kSecond / 3);
    m_mixer.ChannelPlay(m_music, true);
    const std::vector<float> again = Render(kSecond / 10);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(first[i], again[i], 1e-4) << i;
}

TEST_F(MixerModuleTest, MusicTakesVolumePanSlidesAndStops)
{
    m_mixer.ChannelSetAttributes(m_music, 100, 100);
    m_mixer.ChannelPlay(m_music, true);
    const std::vector<float> right = Render(kSecond / 10);
    // Hard right means a left gain of exactly 0, so no tolerance is needed. The pan was set before
    // the start and has to survive it.
    for (std::size_t i = 0; i < right.size(); i += 2) ASSERT_EQ(right[i], 0.0f);
    EXPECT_GT(Peak(right, 0), 0.01f);

    m_mixer.ChannelSlideAttributes(m_music, kSlideToStop, 200);
    // A fifth of a second is 8820 frames, exactly the 200 ms of the slide, so the music has
    // stopped by the end of this call.
    Render(kSecond / 5);
    EXPECT_EQ(m_mixer.ChannelIsActive(m_music), TChannelActivity::Stopped);
    EXPECT_TRUE(Silent(Render(kSecond / 10)));

    m_mixer.MusicFree(m_music);
    // The handle went stale with the free, so playing it has to do nothing.
    m_mixer.ChannelPlay(m_music, true);
    EXPECT_EQ(m_mixer.ChannelIsActive(m_music), TChannelActivity::Stopped);
    EXPECT_TRUE(Silent(Render(kSecond / 10)));
}

} // namespace
} // namespace glint
