#include "tools/musicgen/calm_loop.h"

#include <algorithm>
#include <array>

#include "engine/foundation/convert.h"
#include "tools/musicgen/songs.h"

namespace glint::music {

namespace {

using synth::TEnvelope;
using synth::NoteHz;
using synth::TVoice;
using synth::Wave;

constexpr int kBeatsPerBar = 4;
constexpr double kPeakDb = -4.0;

// Bell strokes of one bar: the eighth they fall on and the chord tone they play.
struct TStroke {
    int eighth;
    size_t tone;
    double pan;
};
constexpr std::array<TStroke, 4> kStrokes{{{0, 2, -0.5}, {3, 1, 0.4}, {4, 3, -0.2}, {6, 0, 0.5}}};

// Folds whatever lies past the loop's end back onto its start.
void Fold(synth::Signal& s, size_t length)
{
    for (size_t i = length; i < s.size(); ++i) s[i % length] += s[i];
    s.resize(length, 0.0f);
}

} // namespace

TCalmLoop MenuLoop()
{
    return TCalmLoop{.bpm = 70,
                    .chords = {"Cmaj7", "Am7", "Fmaj7", "G", "Cmaj7", "Em7", "Fmaj7", "Gsus4"},
                    .reverbWet = 0.35};
}

TStereoSignal RenderCalmLoop(const TCalmLoop& loop)
{
    const double beat = 60.0 / loop.bpm;
    const double bar = beat * kBeatsPerBar;
    const auto length = static_cast<size_t>(RoundHalfEven(bar * static_cast<double>(loop.chords.size()) * synth::kSampleRate));
    TStereoSignal out;
    uint32_t seed = 1;
    for (size_t b = 0; b < loop.chords.size(); ++b) {
        const auto chord = ParseChord(loop.chords[b]);
        if (!chord) continue;
        const double start = bar * static_cast<double>(b);
        // The pad: each chord tone a detuned saw pair behind a gentle low-pass, spread
        // across the stereo field, swelling in and out over the bar.
        for (size_t i = 0; i < chord->intervals.size(); ++i) {
            const int note = 55 + (chord->root + chord->intervals[i] + 5) % 12;
            const double pan = chord->intervals.size() > 1 ? -0.6 + 1.2 * static_cast<double>(i) / (chord->intervals.size() - 1) : 0.0;
            synth::RenderStereo(TVoice{.wave = Wave::Saw, .start = start, .gate = bar - 0.4, .freq = NoteHz(note),
                                      .gain = 0.12, .lowpass = 700.0, .lowpassEnd = 1100.0, .detune = 9.0, .pan = pan,
                                      .env = TEnvelope{.attack = 1.2, .decay = 0.0, .sustain = 1.0, .release = 1.6},
                                      .seed = seed++},
                                out.left, out.right);
        }
        const int bass = chord->root > 7 ? 24 + chord->root : 36 + chord->root; // G#1 .. G2
        synth::RenderStereo(TVoice{.wave = Wave::Sine, .start = start, .gate = bar * 0.85, .freq = NoteHz(bass),
                                  .gain = 0.35, .env = TEnvelope{.attack = 0.08, .decay = 1.5, .sustain = 0.5, .release = 0.6}},
                            out.left, out.right);
        for (const TStroke& stroke : kStrokes) {
            const size_t tone = stroke.tone % chord->intervals.size();
            const int note = 72 + (chord->root + chord->intervals[tone]) % 12;
            synth::RenderStereo(TVoice{.wave = Wave::Sine, .start = start + stroke.eighth * beat / 2.0, .gate = 0.6,
                                      .freq = NoteHz(note), .gain = 0.16, .fmRatio = 3.5, .fmIndex = 1.2,
                                      .fmDecay = 0.2, .pan = stroke.pan,
                                      .env = TEnvelope{.attack = 0.002, .decay = 0.5, .sustain = 0.0, .release = 0.8}},
                                out.left, out.right);
        }
    }
    Fold(out.left, length);
    Fold(out.right, length);

    // Two passes through the reverb, the second kept: its start already carries the tail of
    // the loop's end, as it will when the loop plays round.
    synth::Signal left = out.left;
    synth::Signal right = out.right;
    left.insert(left.end(), out.left.begin(), out.left.end());
    right.insert(right.end(), out.right.begin(), out.right.end());
    synth::ApplyReverbStereo(left, right, synth::TReverbSettings{.room = 0.8, .damping = 0.5, .wet = loop.reverbWet});
    out.left.assign(left.begin() + static_cast<ptrdiff_t>(length), left.end());
    out.right.assign(right.begin() + static_cast<ptrdiff_t>(length), right.end());

    const double peak = std::max(synth::Peak(out.left), synth::Peak(out.right));
    if (peak > 0.0) {
        const double gain = synth::DbToGain(kPeakDb) / peak;
        synth::Scale(out.left, gain);
        synth::Scale(out.right, gain);
    }
    return out;
}

} // namespace glint::music
