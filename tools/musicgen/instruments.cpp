/*
 * Builds the instruments of an XM module from synthesised sound, with no recorded samples.
 * MakeInstrument either sums harmonics into a single wave cycle, which Looped repeats under a
 * volume envelope, or renders synth voices that OneShot stores as a sample played once. Both ways
 * end in ToData for the 16-bit data and in TuneSample, which sets the tuning so that note C-4
 * plays the given pitch as middle C.
 */
#include "tools/musicgen/instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/convert.h"
#include "tools/soundgen/synth.h"

namespace glint::music {

namespace {

using synth::TEnvelope;
using synth::Signal;
using synth::TVoice;
using synth::Wave;

constexpr double kMiddleC = 261.6255653;
constexpr double kXmBaseRate = 8363.0;  // the rate C-4 plays a sample at without tuning
constexpr int kCycle = 168;             // samples per loop cycle at 44100 Hz: 262.5 Hz
constexpr double kSamplePeak = 0.9;

// Scales the loudest sample to kSamplePeak, so the gains of an instrument's voices matter only
// relative to each other. Silence is left as it is, which avoids dividing by zero.
std::vector<int16_t> ToData(Signal s)
{
    const double peak = synth::Peak(s);
    if (peak > 0.0) synth::Scale(s, kSamplePeak / peak);
    return synth::ToPcm16(s);
}

// Every other sample, averaged: half the rate for one-shots whose content stays low.
Signal HalfRate(const Signal& s)
{
    // The integer division drops an odd last sample and keeps 2 * i + 1 in range: 5 samples give
    // 2.
    Signal out(s.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (s[2 * i] + s[2 * i + 1]);
    return out;
}

// One cycle of a sum of sine harmonics, amplitudes from the given function of the harmonic.
template <typename Amplitude>
Signal Cycle(int harmonics, Amplitude amplitude)
{
    // Harmonic k completes exactly k periods in kCycle samples, so the end meets the start without
    // a click when the cycle loops.
    Signal s(kCycle, 0.0f);
    for (int k = 1; k <= harmonics; ++k) {
        const double a = amplitude(k);
        for (int i = 0; i < kCycle; ++i) {
            s[static_cast<size_t>(i)] += static_cast<float>(a * std::sin(2.0 * std::numbers::pi * k * i / kCycle));
        }
    }
    return s;
}

// A tick of an XM module lasts 2.5 / bpm seconds: at 125 bpm that is 20 ms, so 0.08 s becomes 4
// ticks. The clamp keeps the result within 16 bits.
uint16_t Ticks(double seconds, int bpm)
{
    return static_cast<uint16_t>(std::clamp(RoundHalfEven(seconds * bpm / 2.5), 0, 65535));
}

TXmInstrument Looped(const char* name, Signal cycle)
{
    TXmInstrument inst;
    inst.name = name;
    inst.sample.name = name;
    inst.sample.data = ToData(std::move(cycle));
    inst.sample.loopStart = 0;
    inst.sample.loopLength = kCycle;
    // The cycle's own pitch is passed, 262.5 Hz at 44100 Hz, rather than middle C, so that the
    // tuning takes out the small difference.
    TuneSample(inst.sample, synth::kSampleRate, static_cast<double>(synth::kSampleRate) / kCycle);
    return inst;
}

TXmInstrument OneShot(const char* name, const Signal& rendered, bool halfRate, double pitchHz)
{
    TXmInstrument inst;
    inst.name = name;
    inst.sample.name = name;
    Signal s = halfRate ? HalfRate(rendered) : rendered;
    synth::FadeEdges(s, 0.0, 0.01);
    inst.sample.data = ToData(std::move(s));
    // The rate has to match the stored data: halving both leaves the pitch unchanged, with the
    // tuning 12 semitones lower.
    TuneSample(inst.sample, halfRate ? synth::kSampleRate / 2.0 : synth::kSampleRate, pitchHz);
    return inst;
}

} // namespace

// Finds how far C-4 must be shifted from kXmBaseRate for a sample of pitchHz to sound as middle C.
// For Looped at 44100 Hz this is about 28.73 semitones: relative note 29 and finetune -35, in
// steps of 1/128 semitone.
void TuneSample(TXmSample& sample, double rate, double pitchHz)
{
    const double semitones = 12.0 * std::log2(rate / kXmBaseRate * kMiddleC / pitchHz);
    const int relative = RoundHalfEven(semitones);
    const int fine = std::clamp(RoundHalfEven((semitones - relative) * 128.0), -128, 127);
    sample.relativeNote = static_cast<int8_t>(std::clamp(relative, -96, 95));
    sample.finetune = static_cast<int8_t>(fine);
}

// The bpm only converts envelope times to ticks, so these hold when the module plays at that
// tempo; the one-shot kinds ignore it.
TXmInstrument MakeInstrument(InstrumentKind kind, int bpm)
{
    switch (kind) {
    case InstrumentKind::Kick: {
        // Two voices go into the same signal: a sine falling from 150 to 45 Hz as the body and a 4
        // ms noise burst as the click.
        Signal s;
        synth::Render(TVoice{.wave = Wave::Sine, .gate = 0.12, .freq = 150.0, .freqEnd = 45.0, .sweep = 0.08,
                            .gain = 1.0, .env = TEnvelope{.attack = 0.001, .decay = 0.12, .sustain = 0.0, .release = 0.12}},
                      s);
        synth::Render(TVoice{.wave = Wave::Noise, .gate = 0.004, .gain = 0.4, .lowpass = 5000.0,
                            .env = TEnvelope{.attack = 0.0005, .decay = 0.003, .sustain = 0.0, .release = 0.005}, .seed = 11},
                      s);
        return OneShot("kick", s, true, kMiddleC);
    }
    case InstrumentKind::Snare: {
        Signal s;
        synth::Render(TVoice{.wave = Wave::Triangle, .gate = 0.04, .freq = 190.0, .freqEnd = 160.0, .gain = 0.6,
                            .env = TEnvelope{.attack = 0.001, .decay = 0.05, .sustain = 0.0, .release = 0.06}},
                      s);
        synth::Render(TVoice{.wave = Wave::Noise, .gate = 0.08, .gain = 0.8, .lowpass = 9000.0, .highpass = 1200.0,
                            .env = TEnvelope{.attack = 0.001, .decay = 0.07, .sustain = 0.0, .release = 0.1}, .seed = 12},
                      s);
        return OneShot("snare", s, true, kMiddleC);
    }
    case InstrumentKind::Hat: {
        Signal s;
        synth::Render(TVoice{.wave = Wave::Noise, .gate = 0.02, .gain = 1.0, .highpass = 7000.0,
                            .env = TEnvelope{.attack = 0.0005, .decay = 0.02, .sustain = 0.0, .release = 0.04}, .seed = 13},
                      s);
        // Kept at the full rate because its noise lies above 7000 Hz, and half of 44100 Hz can
        // carry nothing beyond 11025 Hz.
        return OneShot("hat", s, false, kMiddleC);
    }
    case InstrumentKind::Bass: {
        // A warm saw: 1/k harmonics rolled off further above the sixth.
        TXmInstrument inst = Looped("bass", Cycle(20, [](int k) { return std::exp(-k / 6.0) / k; }));
        // Points are a tick and a volume up to 64. The sustain point is the index of the last one,
        // so a held note stays at 36 until its release, when the fadeout takes over.
        inst.volumeEnvelope = {{0, 64}, {Ticks(0.08, bpm), 52}, {Ticks(0.6, bpm), 36}};
        inst.sustainPoint = 2;
        inst.fadeout = 2048;
        return inst;
    }
    case InstrumentKind::Pad: {
        TXmInstrument inst = Looped("pad", Cycle(8, [](int k) { return 1.0 / (k * k) + (k == 2 ? 0.2 : 0.0); }));
        // Starting from 0 makes the pad swell for a quarter of a second, and its fadeout of 512
        // lets it die away more slowly than the bass with 2048.
        inst.volumeEnvelope = {{0, 0}, {Ticks(0.25, bpm), 64}, {Ticks(1.0, bpm), 48}};
        inst.sustainPoint = 2;
        inst.fadeout = 512;
        inst.vibratoSweep = 80;
        inst.vibratoDepth = 2;
        inst.vibratoRate = 12;
        return inst;
    }
    case InstrumentKind::Lead: {
        // A 30 % pulse, band-limited and softened above the eighth harmonic.
        TXmInstrument inst = Looped("lead", Cycle(16, [](int k) {
            // The sine term gives the harmonics of a pulse with a 0.3 duty cycle; the tenth, for
            // example, vanishes because sin(3 pi) is 0.
            return std::sin(std::numbers::pi * k * 0.3) / k * std::exp(-k / 8.0);
        }));
        inst.volumeEnvelope = {{0, 64}, {Ticks(0.06, bpm), 52}, {Ticks(0.5, bpm), 44}};
        inst.sustainPoint = 2;
        inst.fadeout = 1536;
        inst.vibratoSweep = 60;
        inst.vibratoDepth = 4;
        inst.vibratoRate = 20;
        return inst;
    }
    case InstrumentKind::Bell: {
        Signal s;
        // Rendered an octave above middle C and tuned by the same hz, so C-4 still sounds as
        // middle C but plays at half speed: the 0.25 s decay lasts 0.5 s there.
        const double hz = 2.0 * kMiddleC;
        synth::Render(TVoice{.wave = Wave::Sine, .gate = 0.3, .freq = hz, .gain = 1.0, .fmRatio = 3.5, .fmIndex = 1.6,
                            .fmDecay = 0.12, .env = TEnvelope{.attack = 0.003, .decay = 0.25, .sustain = 0.0, .release = 0.3}},
                      s);
        return OneShot("bell", s, true, hz);
    }
    case InstrumentKind::Marimba: {
        Signal s;
        const double hz = 2.0 * kMiddleC;
        synth::Render(TVoice{.wave = Wave::Sine, .gate = 0.2, .freq = hz, .gain = 1.0,
                            .env = TEnvelope{.attack = 0.001, .decay = 0.18, .sustain = 0.0, .release = 0.2}},
                      s);
        // A short, quieter overtone two octaves above the fundamental gives the stroke its attack.
        synth::Render(TVoice{.wave = Wave::Sine, .gate = 0.04, .freq = hz * 4.0, .gain = 0.3,
                            .env = TEnvelope{.attack = 0.001, .decay = 0.03, .sustain = 0.0, .release = 0.04}},
                      s);
        return OneShot("marimba", s, true, hz);
    }
    }
    // Reached only for a kind that no case handles; the instrument is then a default one.
    return TXmInstrument{};
}

} // namespace glint::music
