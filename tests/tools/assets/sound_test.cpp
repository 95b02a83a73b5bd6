/*
 * Checks the sound generator from raw samples up to finished files: the WAV header field by field,
 * the PCM conversion, the envelope, sweep and noise of the synthesiser, the table of cues, and the
 * Ogg Vorbis round trip. Small byte readers take the encoded WAV buffers apart without help from
 * the writer. The cue tests share one set of renders, made before the first of them runs and kept
 * in the order of AllCues(), so an index into that table is also an index into the renders.
 * Generated sine tones of known level feed the codec tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "engine/foundation/convert.h"
#include "tools/soundgen/audio_output.h"
#include "tools/soundgen/cues.h"
#include "tools/soundgen/synth.h"
#include "tools/soundgen/vorbis_codec.h"
#include "tools/soundgen/wav_writer.h"

namespace glint::synth {
namespace {

// Puts a little-endian value together: the bytes 0x44 0xAC 0 0 give 68 + 172 * 256 = 44100. The
// top byte is cast before its shift because a byte of 128 or more, promoted to int, would be
// shifted into the sign bit. There is no bounds check, so the caller must know that four bytes are
// left.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint32_t Read16(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

std::string Tag(const std::vector<uint8_t>& b, size_t at)
{
    return std::string(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at) + 4);
}

TEST(WavWriterTest, HeaderDescribesTheSamples)
{
    struct Case {
        int channels;
        int rate;
        size_t samples;
    };
    // The sample count covers the channels together, so 1000 samples in stereo are 500 frames. The
    // case with no samples must still give a complete header of 44 bytes.
    for (const Case c : {Case{1, 44100, 0}, Case{1, 44100, 441}, Case{2, 44100, 1000}, Case{2, 22050, 6}}) {
        std::vector<int16_t> pcm(c.samples);
        // A ramp from -20000 up to 999 * 37 - 20000 = 16963, so both signs occur and every value
        // fits 16 bits.
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(static_cast<int>(i % 1000) * 37 - 20000);
        const std::vector<uint8_t> wav = EncodeWav(pcm, c.channels, c.rate);
        const auto data = static_cast<uint32_t>(c.samples * 2);
        // Fatal on failure, because the reads below index the buffer without a check.
        ASSERT_EQ(wav.size(), 44 + data);
        EXPECT_EQ(Tag(wav, 0), "RIFF");
        // The RIFF size leaves out the tag and the size field themselves: 44 + data - 8 = 36 +
        // data.
        EXPECT_EQ(Read32(wav, 4), 36 + data);
        EXPECT_EQ(Tag(wav, 8), "WAVE");
        EXPECT_EQ(Tag(wav, 12), "fmt ");
        EXPECT_EQ(Read32(wav, 16), 16u);
        EXPECT_EQ(Read16(wav, 20), 1u); // PCM
        EXPECT_EQ(Read16(wav, 22), static_cast<uint32_t>(c.channels));
        EXPECT_EQ(Read32(wav, 24), static_cast<uint32_t>(c.rate));
        // Bytes per second: for 44100 Hz stereo that is 44100 * 2 * 2 = 176400.
        EXPECT_EQ(Read32(wav, 28), static_cast<uint32_t>(c.rate * c.channels * 2));
        EXPECT_EQ(Read16(wav, 32), static_cast<uint32_t>(c.channels * 2));
        EXPECT_EQ(Read16(wav, 34), 16u);
        EXPECT_EQ(Tag(wav, 36), "data");
        EXPECT_EQ(Read32(wav, 40), data);
        for (size_t i = 0; i < pcm.size(); ++i) {
            // The cast back to 16 bits restores the sign: -20000 is read as 45536 and becomes
            // -20000 again.
            ASSERT_EQ(static_cast<int16_t>(Read16(wav, 44 + 2 * i)), pcm[i]);
        }
    }
}

TEST(SynthTest, PcmConversionRoundsAndClamps)
{
    // The scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. 0.25 * 32767 =
    // 8191.75 shows the rounding, and 2.0 and -3.0 the clamping.
    const std::vector<float> in{0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.25f, -0.25f};
    EXPECT_EQ(ToPcm16(in), (std::vector<int16_t>{0, 32767, -32767, 32767, -32767, 8192, -8192}));
}

TEST(SynthTest, EnvelopeEndsAtSilenceWithoutAStep)
{
    struct Case {
        TEnvelope env;
        double gate;
    };
    // The second case closes the gate after 0.1 s of a 0.2 s attack, so the release has to start
    // from the level reached by then. The third has no attack and no release time at all.
    const Case cases[] = {
        {TEnvelope{.attack = 0.01, .decay = 0.05, .sustain = 0.3, .release = 0.1}, 0.2},
        {TEnvelope{.attack = 0.2, .decay = 0.0, .sustain = 1.0, .release = 0.05}, 0.1}, // released mid-attack
        {TEnvelope{.attack = 0.0, .decay = 0.02, .sustain = 0.0, .release = 0.0}, 0.05},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.env.Level(-0.001, c.gate), 0.0);
        // The levels just before and exactly at the gate must agree; a jump there would be heard
        // as a click.
        const double before = c.env.Level(c.gate - 1e-9, c.gate);
        EXPECT_NEAR(c.env.Level(c.gate, c.gate), before, 1e-6);
        // A release shorter than 1 ms is measured as 1 ms, so the case with release 0 still gets a
        // short fall to exact silence.
        EXPECT_EQ(c.env.Level(c.gate + std::max(c.env.release, 0.001), c.gate), 0.0);
        EXPECT_LT(c.env.Level(c.gate + std::max(c.env.release, 0.001) - 1e-4, c.gate), 1e-3);
    }
}

TEST(SynthTest, SweepReachesItsEndFrequency)
{
    // Zero crossings in the last 10 ms of a sine sweeping from 200 to 2000 Hz over 0.1 s.
    Signal s;
    // The gate outlasts the sweep by 0.1 s, which leaves a stretch of constant 2000 Hz to measure.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.2, .freq = 200.0, .freqEnd = 2000.0, .sweep = 0.1, .gain = 1.0,
                 .env = TEnvelope{.attack = 0.0, .decay = 0.0, .sustain = 1.0, .release = 0.01}},
           s);
    // Counts sign changes between neighbouring samples. It reads s[i + 1], so the end of the
    // window must lie before the last sample of the signal.
    auto crossings = [&s](double from, double to) {
        int n = 0;
        const auto first = static_cast<size_t>(RoundHalfEven(from * kSampleRate));
        const auto last = static_cast<size_t>(RoundHalfEven(to * kSampleRate));
        for (size_t i = first; i < last; ++i) {
            if ((s[i] < 0.0f) != (s[i + 1] < 0.0f)) ++n;
        }
        return n;
    };
    // A sine crosses zero twice in each period: 2 * 2000 * 0.05 = 200 crossings. At the start of
    // the sweep 2 * 200 * 0.005 = 2 is only approximate, as the frequency is already rising.
    EXPECT_NEAR(crossings(0.15, 0.2), 2 * 2000 * 0.05, 4);
    EXPECT_NEAR(crossings(0.0, 0.005), 2 * 200 * 0.005, 2);
}

TEST(SynthTest, NoiseIsReproducibleFromItsSeed)
{
    TNoiseSource a(42);
    TNoiseSource b(42);
    TNoiseSource c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.NextBipolar();
        EXPECT_EQ(x, b.NextBipolar());
        EXPECT_GE(x, -1.0f);
        EXPECT_LT(x, 1.0f);
        // Once a difference is found the || no longer draws from c; one differing value is enough
        // to show that the seed matters.
        differs = differs || x != c.NextBipolar();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(SeedFromName("sound_bomb"), SeedFromName("sound_bomb"));
    EXPECT_NE(SeedFromName("sound_bomb"), SeedFromName("sound_colorbomb"));
}

// Every cue, rendered once for the suite.
class CueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const TCueInfo& cue : AllCues()) s_rendered.push_back(RenderCue(cue));
    }
    // Without the clear, a repeated run in the same process would append a second set of renders
    // and the size check would fail.
    static void TearDownTestSuite() { s_rendered.clear(); }
    static std::vector<Signal> s_rendered;
};

std::vector<Signal> CueTest::s_rendered;

TEST_F(CueTest, EveryCueIsShortQuietAndStartsAndEndsInSilence)
{
    const auto cues = AllCues();
    // Fatal, because the loop uses one index for both the cues and their renders.
    ASSERT_EQ(s_rendered.size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        const TCueInfo& cue = cues[i];
        const Signal& s = s_rendered[i];
        SCOPED_TRACE(std::string(cue.name));
        EXPECT_GE(cue.length, 0.05);
        EXPECT_LE(cue.length, 2.0);
        EXPECT_EQ(s.size(), static_cast<size_t>(RoundHalfEven(cue.length * kSampleRate)));
        EXPECT_LE(cue.peakDb, -3.0);
        EXPECT_NEAR(Peak(s), DbToGain(cue.peakDb), 1e-4);
        EXPECT_EQ(s.front(), 0.0f);
        EXPECT_EQ(s.back(), 0.0f);
        // No step at the edges: the first and last samples rise out of and fall into silence.
        for (size_t k = 0; k < 8; ++k) {
            // Eight samples at each end must stay below a tenth of the cue's own peak, so the
            // bound follows the loudness of the cue.
            EXPECT_LT(std::fabs(s[k]), 0.1 * Peak(s));
            EXPECT_LT(std::fabs(s[s.size() - 1 - k]), 0.1 * Peak(s));
        }
    }
}

TEST_F(CueTest, NamesAndFilesAreUniqueAndMatchTheirFormat)
{
    std::set<std::string_view> names;
    std::set<std::string_view> files;
    for (const TCueInfo& cue : AllCues()) {
        EXPECT_TRUE(names.insert(cue.name).second) << cue.name;
        EXPECT_TRUE(files.insert(cue.file).second) << cue.file;
        EXPECT_TRUE(cue.name.starts_with("sound_")) << cue.name;
        EXPECT_TRUE(cue.file.ends_with(cue.format == AudioFormat::Wav ? ".wav" : ".ogg")) << cue.file;
        // The lookup must return the table entry itself and not a copy, since
        // RenderingIsDeterministic subtracts pointers to find an entry's index.
        EXPECT_EQ(FindCue(cue.name), &cue);
    }
    EXPECT_EQ(FindCue("sound_nothing"), nullptr);
    // The cues that the board and the chameleon play by fixed names.
    for (const char* name : {"sound_explosion1", "sound_explosion5", "sound_swap3", "sound_drop", "sound_fill",
                             "sound_time1", "sound_time3", "sound_attention", "sound_time_bonus", "sound_loose_life",
                             "sound_level_complete3", "sound_startgame2", "sound_add_life", "sound_letter_fly"}) {
        EXPECT_NE(FindCue(name), nullptr) << name;
    }
}

TEST_F(CueTest, RenderingIsDeterministic)
{
    for (const char* name : {"sound_explosion3", "sound_colorbomb", "sound_shine"}) {
        const TCueInfo* cue = FindCue(name);
        ASSERT_NE(cue, nullptr);
        // Renders the cue a second time and compares it with the suite's render sample by sample,
        // with no tolerance.
        EXPECT_EQ(RenderCue(*cue), s_rendered[static_cast<size_t>(cue - AllCues().data())]) << name;
    }
}

Signal Sine(double hz, double seconds, double gain)
{
    Signal s(static_cast<size_t>(RoundHalfEven(seconds * kSampleRate)));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<float>(gain * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate));
    }
    return s;
}

TEST(VorbisTest, EncodesUnderThePeakLimitAndDecodesToTheSameLength)
{
    struct Case {
        int channels;
        double gain;
    };
    for (const Case c : {Case{1, 1.0}, Case{2, 0.5}}) {
        const Signal tone = Sine(440.0, 0.3, c.gain);
        // Stereo puts the same tone into both channels, so the sample count doubles while the peak
        // stays at the gain.
        const std::vector<float> samples = c.channels == 1 ? tone : Interleave(tone, tone);
        const TEncodeSettings settings{.format = AudioFormat::Ogg, .channels = c.channels, .peakLimitDb = -3.0,
                                      .oggQuality = 0.4f, .serial = 7};
        const auto bytes = EncodeAudio(samples, settings);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(EncodeAudio(samples, settings), bytes); // the same input, the same file
        const auto decoded = DecodeVorbis(*bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->channels, c.channels);
        EXPECT_EQ(decoded->sampleRate, kSampleRate);
        EXPECT_EQ(decoded->interleaved.size(), samples.size());
        // A tone at full scale is brought under the limit; a quieter one keeps its level.
        EXPECT_LE(Peak(decoded->interleaved), DbToGain(-3.0));
        // -3 dB is a gain of about 0.708: the tone at 1.0 comes out near 0.708 and the one at 0.5
        // stays near 0.5. The tolerance allows for the lossy coding.
        EXPECT_NEAR(Peak(decoded->interleaved), std::min(c.gain, DbToGain(-3.0)), 0.05);
    }
    // The data opens with the right Ogg capture pattern but breaks off inside the page header, so
    // the decoder must give no result.
    EXPECT_FALSE(DecodeVorbis(std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 1, 2}).has_value());
}

TEST(VorbisTest, WavKeepsTheSamplesAsTheyAre)
{
    const Signal tone = Sine(1000.0, 0.01, 0.25);
    const auto bytes = EncodeAudio(tone, TEncodeSettings{.format = AudioFormat::Wav});
    ASSERT_TRUE(bytes.has_value());
    // Only the format is set, so this also fixes what the defaults mean for WAV: one channel at
    // kSampleRate, with the level unchanged.
    EXPECT_EQ(*bytes, EncodeWav(ToPcm16(tone), 1, kSampleRate));
}

} // namespace
} // namespace glint::synth
