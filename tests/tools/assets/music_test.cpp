/*
 * Checks the music tools from single bytes up to rendered sound. The module writer is compared
 * with fixed offsets and values, and chord names, note names and sample tuning with known results.
 * Whole songs then go from ComposeSong through EncodeXm to RenderModule, which plays them in
 * libopenmpt, a reader independent of the writer. The calm loop takes no module path and is judged
 * directly on its stereo signal, mainly by length, loudness and the step at its seam.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/foundation/convert.h"
#include "tools/musicgen/calm_loop.h"
#include "tools/musicgen/instruments.h"
#include "tools/musicgen/module_check.h"
#include "tools/musicgen/songs.h"
#include "tools/musicgen/xm_writer.h"

namespace glint::music {
namespace {

uint32_t Read16(const std::vector<uint8_t>& b, size_t at)
{
    // Low byte first: 04 01 reads as 0x0104. at() throws when the file is too short, instead of
    // reading past its end.
    return b.at(at) | (b.at(at + 1) << 8);
}

uint32_t Read32(const std::vector<uint8_t>& b, size_t at)
{
    return Read16(b, at) | (Read16(b, at + 2) << 16);
}

// Root mean square over a window. The window must lie inside the signal and count must not be
// zero, since neither is checked.
double Rms(const std::vector<float>& s, size_t from, size_t count)
{
    double e = 0.0;
    for (size_t i = from; i < from + count; ++i) e += static_cast<double>(s[i]) * s[i];
    return std::sqrt(e / static_cast<double>(count));
}

TEST(XmWriterTest, NotesMapMiddleCToC4)
{
    // The mapping is the MIDI number minus 11, so 12 to 107 become 1 to 96. Anything outside gives
    // 0, an empty note.
    const std::pair<int, int> cases[] = {{60, 49}, {12, 1}, {107, 96}, {72, 61}, {11, 0}, {108, 0}};
    for (const auto& [midi, note] : cases) EXPECT_EQ(XmNote(midi), note) << midi;
}

// A module small enough to check byte by byte against the format's layout.
TEST(XmWriterTest, FileFollowsTheFormatLayout)
{
    TXmModule m;
    m.name = "A name longer than twenty characters";
    m.channels = 2;
    m.speed = 5;
    m.bpm = 110;
    // Playing the single pattern twice makes the song length 2 and the pattern count 1, so a
    // mix-up of the two header fields shows.
    m.order = {0, 0};
    m.restart = 1;
    TXmPattern p(4, 2);
    p.At(0, 0) = TXmCell{XmNote(60), 1, 0x50, 0x08, 0x80};
    p.At(2, 1).note = kKeyOff;
    m.patterns.push_back(p);
    TXmInstrument inst;
    inst.name = "lead";
    inst.sample.data = {0, 100, -100, 32767, -32768};
    inst.sample.loopStart = 1;
    inst.sample.loopLength = 2;
    inst.sample.relativeNote = 24;
    inst.sample.finetune = -3;
    inst.volumeEnvelope = {{0, 64}, {10, 32}};
    inst.sustainPoint = 1;
    inst.fadeout = 1024;
    m.instruments.push_back(inst);

    const std::vector<uint8_t> b = EncodeXm(m);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 37), "A name longer than t");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(Read16(b, 58), 0x0104u);
    EXPECT_EQ(Read32(b, 60), 276u);
    EXPECT_EQ(Read16(b, 64), 2u);   // song length
    EXPECT_EQ(Read16(b, 66), 1u);   // restart
    EXPECT_EQ(Read16(b, 68), 2u);   // channels
    EXPECT_EQ(Read16(b, 70), 1u);   // patterns
    EXPECT_EQ(Read16(b, 72), 1u);   // instruments
    EXPECT_EQ(Read16(b, 74), 1u);   // linear frequencies
    EXPECT_EQ(Read16(b, 76), 5u);
    EXPECT_EQ(Read16(b, 78), 110u);

    // The header size of 276 counts from its own field at offset 60, so the first pattern starts
    // at 60 + 276 = 336.
    const size_t pattern = 336;
    EXPECT_EQ(Read32(b, pattern), 9u);
    EXPECT_EQ(b[pattern + 4], 0);
    EXPECT_EQ(Read16(b, pattern + 5), 4u);
    // Eight cells, row by row. 0x9F announces all five fields, and the first 0x80 after them is
    // still that cell's last field. An empty cell is a lone 0x80. The cell at row 2, channel 1 is
    // number 2 * 2 + 1 = 5 counting from 0; 0x81 says that only a note follows, here 97 for key
    // off.
    const std::vector<uint8_t> packed{0x9F, 49, 1, 0x50, 0x08, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 97, 0x80, 0x80};
    ASSERT_EQ(Read16(b, pattern + 7), packed.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + pattern + 9, b.begin() + pattern + 9 + packed.size()), packed);

    const size_t instrument = pattern + 9 + packed.size();
    EXPECT_EQ(Read32(b, instrument), 263u);
    EXPECT_EQ(Read16(b, instrument + 27), 1u);          // samples
    EXPECT_EQ(Read16(b, instrument + 129 + 4), 10u);    // second envelope point's tick
    EXPECT_EQ(b[instrument + 225], 2);                  // envelope points
    EXPECT_EQ(b[instrument + 227], 1);                  // sustain point
    EXPECT_EQ(b[instrument + 233], 3);                  // envelope on, with sustain
    EXPECT_EQ(Read16(b, instrument + 239), 1024u);      // fadeout
    const size_t sample = instrument + 263;
    // Five 16-bit samples make 10 bytes; the loop start of 1 and length of 2 samples likewise
    // become 2 and 4.
    EXPECT_EQ(Read32(b, sample), 10u);                  // lengths in bytes
    EXPECT_EQ(Read32(b, sample + 4), 2u);
    EXPECT_EQ(Read32(b, sample + 8), 4u);
    EXPECT_EQ(static_cast<int8_t>(b[sample + 13]), -3);
    EXPECT_EQ(b[sample + 14], 0x11);                    // forward loop, 16-bit
    EXPECT_EQ(static_cast<int8_t>(b[sample + 16]), 24);
    ASSERT_EQ(b.size(), sample + 40 + 10);
    // The data holds differences between neighbouring samples, summed up again here with 16-bit
    // wrap-around. The step from -100 to 32767 is 32867, too large for a signed 16-bit number, yet
    // the wrapped sum still lands on 32767.
    int16_t value = 0;
    for (size_t i = 0; i < inst.sample.data.size(); ++i) {
        value = static_cast<int16_t>(static_cast<uint16_t>(value) + Read16(b, sample + 40 + 2 * i));
        EXPECT_EQ(value, inst.sample.data[i]);
    }
}

TEST(SongTest, ChartsParse)
{
    struct ChordCase {
        const char* text;
        int root;
        std::vector<int> intervals;
    };
    // Roots are semitones above C and stay within 0 to 11, so Cb wraps round to 11. Notes carry an
    // octave and do not wrap: Cb4 below is 59, one under C4.
    const ChordCase chords[] = {{"C", 0, {0, 4, 7}},        {"Am", 9, {0, 3, 7}},          {"E7", 4, {0, 4, 7, 10}},
                                {"F#m", 6, {0, 3, 7}},      {"Bb", 10, {0, 4, 7}},        {"Fmaj7", 5, {0, 4, 7, 11}},
                                {"Dm7", 2, {0, 3, 7, 10}},  {"Gsus4", 7, {0, 5, 7}},      {"Cb", 11, {0, 4, 7}}};
    for (const ChordCase& c : chords) {
        const auto chord = ParseChord(c.text);
        ASSERT_TRUE(chord.has_value()) << c.text;
        EXPECT_EQ(chord->root, c.root) << c.text;
        EXPECT_EQ(chord->intervals, c.intervals) << c.text;
    }
    for (const char* bad : {"", "H", "Cdim", ".", "m"}) EXPECT_FALSE(ParseChord(bad).has_value()) << bad;

    const std::pair<const char*, int> notes[] = {{"C4", 60}, {"A4", 69}, {"F#5", 78}, {"Bb3", 58}, {"B#4", 72}, {"Cb4", 59}};
    for (const auto& [text, midi] : notes) EXPECT_EQ(ParseNote(text), midi) << text;
    // By the numbering above C9 would be 120 and E-1 would be 4, both outside the 12 to 107 that
    // XmNote can map.
    for (const char* bad : {"C", "X4", "-", ".", "C9", "E-1"}) EXPECT_FALSE(ParseNote(bad).has_value()) << bad;
}

TEST(SongTest, SamplesAreTunedToMiddleC)
{
    const std::pair<double, double> cases[] = {{44100.0, 262.5}, {22050.0, 523.25}, {44100.0, 261.6256}, {8000.0, 100.0}};
    for (const auto& [rate, pitch] : cases) {
        TXmSample s;
        TuneSample(s, rate, pitch);
        // In XM a sample with no relative note or finetune plays at 8363 Hz for C4, and finetune
        // counts in 1/128 of a semitone.
        const double played = 8363.0 * std::pow(2.0, (s.relativeNote + s.finetune / 128.0) / 12.0);
        const double heard = pitch * played / rate;
        // The error in cents. One finetune step is 100 / 128 = 0.78 cents, so rounding to the
        // nearest step stays below 0.4, within the limit of 0.5.
        EXPECT_NEAR(1200.0 * std::log2(heard / 261.6256), 0.0, 0.5) << rate << " " << pitch;
    }
}

// Each song, as the generator writes it, loads in libopenmpt and plays audibly from start to
// end; rendered at a low rate, which is all a loudness check needs.
TEST(SongTest, EverySongLoadsAndSoundsThroughItsLength)
{
    constexpr int kRate = 8000;
    for (const TSong& song : AllSongs()) {
        SCOPED_TRACE(std::string(song.name));
        const std::vector<uint8_t> bytes = EncodeXm(ComposeSong(song));
        EXPECT_EQ(EncodeXm(ComposeSong(song)), bytes);
        const auto r = RenderModule(bytes, kRate, 600.0);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->type, "xm");
        for (const std::string& message : r->messages) ADD_FAILURE() << "libopenmpt: " << message;
        EXPECT_EQ(r->channels, 10);
        EXPECT_EQ(r->orders, static_cast<int>(song.order.size()));
        EXPECT_EQ(r->patterns, static_cast<int>(song.sections.size()));
        EXPECT_EQ(r->instruments, 7);
        // A pattern has 64 rows of 6 ticks, and a tick lasts 2.5 / bpm seconds: at 120 bpm that
        // makes 8 seconds.
        const double patternSeconds = 64 * 6 * 2.5 / song.bpm;
        EXPECT_NEAR(r->duration, patternSeconds * static_cast<double>(song.order.size()), 0.05);
        const auto seconds = static_cast<size_t>(RoundHalfEven(std::floor(r->duration)));
        // Guards the windows below, which Rms reads without a bounds check.
        ASSERT_GE(r->left.size(), seconds * kRate);
        // The last whole second is left out, so an ending that dies away is not taken for silence.
        for (size_t second = 0; second + 1 < seconds; ++second) {
            EXPECT_GT(Rms(r->left, second * kRate, kRate), 0.01) << "second " << second;
        }
        EXPECT_GT(r->duration, 20.0);
    }
}

TEST(SongTest, SongsLoopBackToTheirRestartPosition)
{
    constexpr int kRate = 8000;
    const TSong& song = AllSongs().front();
    const auto r = RenderModule(EncodeXm(ComposeSong(song)), kRate, 600.0, 1);
    ASSERT_TRUE(r.has_value());
    const double patternSeconds = 64 * 6 * 2.5 / song.bpm;
    // One repeat adds only the patterns from the restart position on: an order of 12 that restarts
    // at 4 adds 8 patterns.
    const double looped = r->duration + patternSeconds * static_cast<double>(song.order.size() - static_cast<size_t>(song.restart));
    EXPECT_NEAR(static_cast<double>(r->left.size()) / kRate, looped, 0.5);
    const auto pastTheEnd = static_cast<size_t>(RoundHalfEven((r->duration + 1.0) * kRate));
    EXPECT_GT(Rms(r->left, pastTheEnd, kRate), 0.01);
    EXPECT_FALSE(RenderModule(std::vector<uint8_t>(100, 0x42), kRate, 1.0).has_value());
}

TEST(CalmLoopTest, LoopsWithoutASeam)
{
    const TCalmLoop loop{.bpm = 240, .chords = {"Cmaj7", "G"}, .reverbWet = 0.35};
    const TStereoSignal s = RenderCalmLoop(loop);
    // Two chords of 4 beats at 0.25 seconds a beat make 2 seconds. The exact length means that the
    // reverb may not add a tail after the last beat.
    const auto n = static_cast<size_t>(RoundHalfEven(2 * 4 * 0.25 * synth::kSampleRate));
    ASSERT_EQ(s.left.size(), n);
    ASSERT_EQ(s.right.size(), n);
    for (const synth::Signal* c : {&s.left, &s.right}) {
        float largestStep = 0.0f;
        for (size_t i = 0; i + 1 < n; ++i) largestStep = std::max(largestStep, std::fabs((*c)[i + 1] - (*c)[i]));
        // When looped, the last sample is followed by the first. That jump may not exceed the
        // largest one inside the signal, or it could be heard as a click.
        EXPECT_LE(std::fabs(c->front() - c->back()), largestStep);
        const double head = Rms(*c, 0, 4410);
        const double tail = Rms(*c, n - 4410, 4410);
        EXPECT_GT(head, 0.0);
        // The loudness on the two sides of the seam may differ by less than a factor of two.
        EXPECT_LT(std::max(head, tail) / std::min(head, tail), 2.0);
        EXPECT_LE(synth::Peak(*c), synth::DbToGain(-4.0) + 1e-6);
    }
    EXPECT_EQ(RenderCalmLoop(loop).left, s.left);

    const TCalmLoop menu = MenuLoop();
    const double seconds = static_cast<double>(menu.chords.size()) * 4 * 60.0 / menu.bpm;
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
}

} // namespace
} // namespace glint::music
