// Loading samples and music: WAV through SDL, OGG Vorbis (encoded here with libvorbisenc),
// modules, resampling to the output rate, and damaged files.
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include "engine/core/audio_device.h"
#include "engine/foundation/convert.h"
#include "platform/audio/mixer.h"
#include "platform/audio/pcm.h"
#include "platform/sdl/sdl_audio.h"
#include "sound_bytes.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::Bytes;

// Frames in one second at the output rate of 44100 Hz; buffers of interleaved stereo need twice as
// many values.
constexpr std::size_t kSecond = 44100;

// The samples are interleaved and only channel 0 gets the tone. The others stay at zero, so a test
// can tell whether the channels were mixed up or blended.
std::vector<float> Sine(double hz, int rate, std::size_t frames, int channels, double level)
{
    std::vector<float> out(frames * static_cast<std::size_t>(channels), 0.0f);
    for (std::size_t i = 0; i < frames; ++i)
        out[i * static_cast<std::size_t>(channels)] =
            static_cast<float>(level * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

// A whole Ogg Vorbis file of the interleaved samples (only the first channel carries sound).
Bytes EncodeOgg(const std::vector<float>& samples, int channels, int rate)
{
    Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bitrate at quality 0.4; the coding is lossy, so tests compare pitch and level, not
    // single samples.
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number only has to be the same for all pages of the one stream, so any fixed
    // value does.
    ogg_stream_init(&stream, 7);
    ogg_page page;
    ogg_packet packet;
    // The page points into memory owned by the stream, which the next page may reuse, so header
    // and body are copied out at once.
    const auto writePage = [&out](const ogg_page& p) {
        out.insert(out.end(), reinterpret_cast<const std::byte*>(p.header),
                   reinterpret_cast<const std::byte*>(p.header) + p.header_len);
        out.insert(out.end(), reinterpret_cast<const std::byte*>(p.body),
                   reinterpret_cast<const std::byte*>(p.body) + p.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    // A Vorbis stream starts with three header packets in this order: identification, comment,
    // codebooks. The flush that follows forces them out onto pages of their own, because the audio
    // has to begin on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 11025 frames, for example, go in as ten chunks of 1024 and one of 785; the next round
        // then finds 0 left.
        const std::size_t chunk = std::min<std::size_t>(1024, frames - done);
        if (chunk == 0) {
            // Writing zero frames tells the encoder that the input is over. Only then does it mark
            // the last packet as the end of the stream, and that mark is what ends the outer loop.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one array per channel, so the interleaved samples are taken apart
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // The encoder looks ahead, so a chunk may yield no block yet, or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Unlike the flush after the headers, this gives a page only when enough data has
                // gathered or the stream ends, so packets may stay in the stream for a later
                // round.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    // Taken down in the reverse order of the set-up; the info goes last because the encoder state
    // refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Zero crossings upwards per second, over the middle of a channel.
double Frequency(const std::vector<float>& interleaved, int channels, int rate)
{
    // Only the middle half of the frames is looked at, which keeps the ends, where coding and
    // resampling distort the tone, out of the count.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    const std::size_t from = frames / 4;
    const std::size_t to = frames * 3 / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const float a = interleaved[(i - 1) * static_cast<std::size_t>(channels)];
        const float b = interleaved[i * static_cast<std::size_t>(channels)];
        // One upward crossing per period. A second of 440 Hz at 44100 has 220 of them in its
        // middle 22050 frames, and 220 * 44100 / 22050 gives 440 again.
        if (a < 0.0f && b >= 0.0f) ++crossings;
    }
    return crossings * static_cast<double>(rate) / static_cast<double>(to - from);
}

// Measures one channel over the middle half, as Frequency does. A sine of level 0.5 gives 0.5 /
// sqrt(2), about 0.354; a buffer too short to have a middle gives 0.
double Rms(const std::vector<float>& interleaved, int channels, int channel)
{
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = frames / 4; i < frames * 3 / 4; ++i, ++count) {
        const double s = interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        sum += s * s;
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

class SampleLoadTest : public ::testing::Test {
protected:
    // Plays the file once and answers everything it rendered until the channel stopped.
    std::vector<float> PlayWhole(const Bytes& file)
    {
        const AudioHandle sample = m_mixer.SampleLoad(file, 1, false);
        EXPECT_NE(sample, kNoAudioHandle);
        // A sample is not played by its own handle but through a channel obtained from it; music,
        // by contrast, is played by the handle that MusicLoad returns.
        const AudioHandle channel = m_mixer.SampleGetChannel(sample);
        m_mixer.ChannelPlay(channel, true);
        std::vector<float> all;
        std::vector<float> block(2 * 64);
        // The limit counts single values, two to a frame, so a channel that never stops ends the
        // loop after ten seconds of sound.
        while (m_mixer.ChannelIsActive(channel) == TChannelActivity::Playing && all.size() < 20 * kSecond) {
            // Rendering goes in blocks of 64 frames, so the last block can run up to 63 frames
            // past the end of the sample. Those would spoil the length checks if they were not
            // trimmed below.
            m_mixer.Render(block.data(), 64);
            all.insert(all.end(), block.begin(), block.end());
        }
        // Trim the silence of the last block after the sample ended.
        while (!all.empty() && all[all.size() - 1] == 0.0f && all[all.size() - 2] == 0.0f) all.resize(all.size() - 2);
        m_mixer.SampleFree(sample);
        return all;
    }

    // The WAV reader is handed in from outside; a mixer made without one refuses WAV files, as a
    // test below shows.
    TMixer m_mixer{nullptr, &DecodeWavWithSdl};
};

TEST_F(SampleLoadTest, WavEncodingsDecodeToTheirLengthAndLevel)
{
    std::vector<std::int16_t> stereo;
    // Scaled by 32768, the two constants are 0.5 on the left and -0.25 on the right, so swapped
    // channels would be noticed. In the 8-bit cases 128 is silence, and 192 gives (192 - 128) /
    // 128 = 0.5.
    for (int i = 0; i < 4410; ++i) {
        stereo.push_back(16384);
        stereo.push_back(-8192);
    }
    struct Case {
        const char* name;
        Bytes file;
        std::size_t frames; // at the output rate
        // A left level of 0 is a marker, not an expected value: it means that only some sound is
        // asked for, as in the case of four channels.
        float left;
        float right;
    } cases[] = {
        {"16-bit mono", test::MakeWav16(test::ConstantPcm(16384, 4410), 1, 44100), 4410, 0.5f, 0.5f},
        {"16-bit stereo", test::MakeWav16(stereo, 2, 44100), 4410, 0.5f, -0.25f},
        {"8-bit mono, odd length", test::MakeWav8(std::vector<std::uint8_t>(4411, 192), 1, 44100), 4411, 0.5f, 0.5f},
        {"16-bit mono at 22050", test::MakeWav16(test::ConstantPcm(16384, 2205), 1, 22050), 4410, 0.5f, 0.5f},
        {"four channels", test::MakeWav16(test::ConstantPcm(8192, 4410, 4), 4, 44100), 4410, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = PlayWhole(c.file);
        // Resampled ends taper off, so the length may be short by the kernel's reach.
        EXPECT_NEAR(static_cast<double>(out.size() / 2), static_cast<double>(c.frames), 20.0);
        // Stops here on a short result, before the indexing below could reach outside it.
        ASSERT_GT(out.size(), 2000u);
        // Clearing the lowest bit lands on an even index, which is a left value: with 8822 values
        // the half is 4411 and becomes 4410. The input is constant, so one frame from the middle
        // stands for all of it.
        const float left = out[out.size() / 2 & ~std::size_t{1}];
        const float right = out[(out.size() / 2 & ~std::size_t{1}) + 1];
        if (c.left == 0.0f) {
            EXPECT_GT(std::fabs(left) + std::fabs(right), 0.05f); // mixed down, at SDL's levels
        } else {
            EXPECT_NEAR(left, c.left, 2e-3);
            EXPECT_NEAR(right, c.right, 2e-3);
        }
    }
}

TEST_F(SampleLoadTest, OggVorbisDecodesWholeAtTheOutputRate)
{
    // The rates lie below, at and above the output rate, so resampling up, none and resampling
    // down are all covered.
    struct Case {
        int channels;
        int rate;
        std::size_t frames;
    } cases[] = {{1, 22050, 11025}, {2, 44100, 11025}, {1, 48000, 9600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        const Bytes ogg = EncodeOgg(Sine(440.0, c.rate, c.frames, c.channels, 0.5), c.channels, c.rate);
        const std::vector<float> out = PlayWhole(ogg);
        // 11025 frames at 22050 Hz become 22050 at the output rate, and 9600 at 48000 Hz become
        // 8820.
        const double expectedFrames = static_cast<double>(c.frames) * kSecond / c.rate;
        EXPECT_NEAR(static_cast<double>(out.size() / 2), expectedFrames, 40.0);
        // The shortest case has 4410 frames in its middle half, where one crossing more or less
        // moves the answer by 10 Hz; hence the tolerance.
        EXPECT_NEAR(Frequency(out, 2, kSecond), 440.0, 10.0);
        EXPECT_NEAR(Rms(out, 2, 0), 0.5 / std::sqrt(2.0), 0.02);
        if (c.channels == 2) {
            EXPECT_LT(Rms(out, 2, 1), 0.01); // the right channel was silent
        }
    }
}

TEST_F(SampleLoadTest, ModuleLoadsFromMemoryAndTheCallersBufferMayGo)
{
    AudioHandle music = kNoAudioHandle;
    {
        Bytes mod = test::MakeMod(test::SquareWave(64, 16, 64), true, {{0, 0, 428, 1, 0, 0}});
        music = m_mixer.MusicLoad(mod);
        // The buffer is overwritten before it is freed. A mixer that kept pointing into it would
        // read these bytes, even if the freed memory were not used again.
        std::fill(mod.begin(), mod.end(), std::byte{0x55});
    }
    ASSERT_NE(music, kNoAudioHandle);
    m_mixer.ChannelPlay(music, true);
    // A tenth of a second: 4410 stereo frames, 8820 values.
    std::vector<float> out(2 * kSecond / 10);
    m_mixer.Render(out.data(), kSecond / 10);
    EXPECT_GT(Rms(out, 2, 0), 0.01);
}

TEST_F(SampleLoadTest, DamagedFilesGiveNoHandleAndALogLine)
{
    const Bytes wav = test::MakeWav16(test::ConstantPcm(1000, 4410), 1, 44100);
    // Three seconds of sound, so that cuts and damage at three fifths of the file fall into the
    // audio pages and not into the headers.
    const Bytes ogg = EncodeOgg(Sine(440.0, 44100, 3 * kSecond, 1, 0.5), 1, 44100);
    const Bytes mod = test::MakeMod(test::SquareWave(64, 16, 64), true, {{0, 0, 428, 1, 0, 0}});
    // Writes the value over four bytes, lowest byte first, as WAV stores its numbers. In a plain
    // 44-byte WAV header the sample rate is at offset 24 and the size of the data chunk at 40.
    const auto patched = [](Bytes file, std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) file[offset + static_cast<std::size_t>(i)] = static_cast<std::byte>(value >> (8 * i));
        return file;
    };
    // Cutting the WAV at 30 bytes ends it inside the format chunk; at 36 that chunk is whole, but
    // the data chunk has not begun.
    const auto cut = [](const Bytes& file, std::size_t size) { return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)); };
    Bytes flipped = ogg;
    // XOR with a value other than zero changes each of the 16 bytes for certain, which writing a
    // fixed value would not.
    for (std::size_t i = ogg.size() * 3 / 5; i < ogg.size() * 3 / 5 + 16; ++i) flipped[i] ^= std::byte{0xA5};
    Bytes junk(3000);
    // A fixed seed gives the same junk in each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (std::byte& b : junk) b = static_cast<std::byte>(random() & 0xFF);
    // Ten minutes and a second at 1000 Hz: longer than a sample may be.
    const Bytes tooLong = test::MakeWav8(std::vector<std::uint8_t>(601000, 128), 1, 1000);

    struct Case {
        const char* name;
        Bytes file;
        bool music;
        const char* reason; // a piece of the log line
    } cases[] = {
        {"empty sample", {}, false, "neither a WAV"},
        {"junk sample", junk, false, "neither a WAV"},
        {"WAV header cut short", cut(wav, 30), false, "runs past the end"},
        {"WAV data chunk longer than the file", patched(wav, 40, 0x7FFFFFF0u), false, "\"data\" runs past the end"},
        {"WAV without data", cut(wav, 36), false, "without a \"data\""},
        {"WAV with rate 0", patched(wav, 24, 0), false, "WAV"},
        {"WAV of one hour at 1000 Hz", tooLong, false, "longer than 600 seconds"},
        {"OGG cut short", cut(ogg, ogg.size() * 3 / 5), false, "Ogg Vorbis"},
        {"OGG without its last bytes", cut(ogg, ogg.size() - 100), false, "truncated or damaged Ogg Vorbis"},
        {"OGG followed by junk", [&] { Bytes b = ogg; b.insert(b.end(), junk.begin(), junk.begin() + 100); return b; }(), false, "truncated or damaged Ogg Vorbis"},
        {"OGG headers only", cut(ogg, 200), false, "Ogg Vorbis"},
        {"OGG with damaged pages", flipped, false, "Ogg Vorbis"},
        {"empty music", {}, true, "empty module"},
        {"junk music", junk, true, "not a playable module"},
        {"module header cut short", cut(mod, 600), true, "not a playable module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that exactly one line can be asked of each load.
        test::TLogCapture log;
        const AudioHandle handle = c.music ? m_mixer.MusicLoad(c.file) : m_mixer.SampleLoad(c.file, 1, false);
        EXPECT_EQ(handle, kNoAudioHandle);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("[audio]"));
        EXPECT_TRUE(log.Contains(c.reason)) << log.Lines()[0];
    }
}

TEST_F(SampleLoadTest, FailureLineNamesTheFile)
{
    test::TLogCapture log;
    // Ten equal bytes are no known format, so both loads fail and the name given to each has to
    // turn up in its line.
    EXPECT_EQ(m_mixer.SampleLoad(Bytes(10, std::byte{7}), 1, false, "sounds/click.wav"), kNoAudioHandle);
    EXPECT_EQ(m_mixer.MusicLoad(Bytes(10, std::byte{7}), "music/theme.mo3"), kNoAudioHandle);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "[audio] sample not loaded: sounds/click.wav: neither a WAV nor an OGG Vorbis file");
    // Only the start is compared, which leaves the rest of the line open.
    EXPECT_TRUE(log.Lines()[1].starts_with("[audio] music not loaded: music/theme.mo3: not a playable module"));
}

TEST_F(SampleLoadTest, DeviceWithoutAWavReaderRefusesWav)
{
    // Made without arguments, this mixer has no WAV reader, so even an intact file is refused,
    // with a reason of its own.
    TMixer bare;
    test::TLogCapture log;
    EXPECT_EQ(bare.SampleLoad(test::MakeWav16(test::ConstantPcm(1000, 100), 1, 44100), 1, false), kNoAudioHandle);
    EXPECT_TRUE(log.Contains("WAV files are not supported"));
}

TEST(ResampleTest, KeepsPitchLevelAndLength)
{
    // Rates on both sides of 44100, so the sound is both stretched and thinned out.
    for (const int rate : {8000, 22050, 32000, 48000, 96000}) {
        SCOPED_TRACE(rate);
        TPcmBuffer source;
        source.channels = 1;
        source.rate = rate;
        // A quarter of a second, rounded down: 22050 gives 5512 frames.
        const std::size_t frames = static_cast<std::size_t>(rate) / 4;
        for (float s : Sine(440.0, rate, frames, 1, 0.5))
            source.samples.push_back(static_cast<std::int16_t>(RoundHalfEven(s * 32767.0f)));
        const TPcmBuffer out = ResampleToOutputRate(source, false);
        EXPECT_EQ(out.rate, 44100);
        // The length is rounded to the nearest frame: 2000 frames at 8000 Hz make 11025, and 5512
        // at 22050 make 11024.
        EXPECT_EQ(out.Frames(), (frames * kSecond + static_cast<std::size_t>(rate) / 2) / static_cast<std::size_t>(rate));
        std::vector<float> values;
        for (std::int16_t s : out.samples) values.push_back(s / 32768.0f);
        // The middle half is about 5512 frames with 55 crossings, and one crossing is worth 8 Hz.
        // A tolerance of 5 therefore asks for the exact number.
        EXPECT_NEAR(Frequency(values, 1, kSecond), 440.0, 5.0);
        EXPECT_NEAR(Rms(values, 1, 0), 0.5 / std::sqrt(2.0), 0.005);
    }
}

TEST(ResampleTest, LoopingSampleWrapsAroundItsEnds)
{
    TPcmBuffer source;
    source.channels = 2;
    source.rate = 22050;
    for (int i = 0; i < 500; ++i) {
        source.samples.push_back(12000);
        source.samples.push_back(-3000);
    }
    const TPcmBuffer looped = ResampleToOutputRate(source, true);
    // Twice the rate means twice the frames, 500 to 1000, with nothing added or lost where the
    // loop joins.
    ASSERT_EQ(looped.Frames(), 1000u);
    for (std::size_t i = 0; i < looped.Frames(); ++i) {
        // With a constant source the ends wrap onto equal values, so each frame, the first and
        // last included, must keep its level; the 1 allows for rounding.
        ASSERT_NEAR(looped.samples[2 * i], 12000, 1) << i;
        ASSERT_NEAR(looped.samples[2 * i + 1], -3000, 1) << i;
    }
    // Played once, the source is silent beyond its ends: the edge rings instead of wrapping.
    const TPcmBuffer once = ResampleToOutputRate(source, false);
    EXPECT_GT(std::abs(once.samples[2] - 12000), 1000); // frame 1, between the first two of the source
    // Index 1000 is the left value of frame 500, in the middle, where the silence beyond the ends
    // no longer reaches.
    EXPECT_NEAR(once.samples[1000], 12000, 1);
}

// Damage anywhere in a file takes the failure path or loads something playable; it never
// crashes, hangs or reads outside the data (the sanitizer build watches).
TEST_F(SampleLoadTest, RandomlyDamagedFilesAreSafe)
{
    // The order matters: the loop below takes index 3 as the module and loads the other three as
    // samples.
    const Bytes files[] = {
        test::MakeWav16(test::ConstantPcm(1000, 2000, 2), 2, 22050),
        test::MakeWav8(std::vector<std::uint8_t>(3001, 100), 1, 11025),
        EncodeOgg(Sine(440.0, 22050, 22050, 1, 0.5), 1, 22050),
        test::MakeMod(test::SquareWave(64, 16, 64), true, {{0, 0, 428, 1, 0, 0}, {3, 1, 214, 1, 0xC, 20}}),
    };
    constexpr int rounds = 60;
    // The seed is fixed, so the 240 damaged files, four in each of 60 rounds, are the same in each
    // run and a crash can be reproduced.
    std::mt19937 random(1234);
    test::TLogCapture log;
    std::vector<float> out(2 * 256);
    int played = 0;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t f = 0; f < std::size(files); ++f) {
            Bytes file = files[f];
            // One to eight bytes are hit, anywhere in the file, headers included.
            const int hits = 1 + static_cast<int>(random() % 8);
            for (int h = 0; h < hits; ++h) file[random() % file.size()] = static_cast<std::byte>(random() & 0xFF);
            // About one file in four is also cut to a random shorter length, which may be zero.
            if (random() % 4 == 0) file.resize(random() % file.size());
            const bool music = f == 3;
            const AudioHandle handle = music ? m_mixer.MusicLoad(file) : m_mixer.SampleLoad(file, 2, round % 2 == 0);
            // Being refused is a valid outcome here; there is no handle to play or free, so the
            // file ends at this point.
            if (handle == kNoAudioHandle) {
                ++refused;
                continue;
            }
            ++played;
            const AudioHandle channel = music ? handle : m_mixer.SampleGetChannel(handle);
            m_mixer.ChannelPlay(channel, true);
            // Loading alone might not touch the damaged part, so some of the sound is rendered as
            // well.
            m_mixer.Render(out.data(), 256);
            // Each handle goes back through the call that matches its loader, so 60 rounds don't
            // pile up in the one mixer.
            if (music) m_mixer.MusicFree(handle);
            else m_mixer.SampleFree(handle);
        }
    }
    // Both ways were taken: damaged files that still load play, the others are refused.
    EXPECT_GT(played, 0);
    // If all files fell on one side, the damage would be too mild or too harsh to exercise both
    // paths.
    EXPECT_GT(refused, 0);
    for (const float sample : out) EXPECT_TRUE(std::isfinite(sample));
}

} // namespace
} // namespace glint
