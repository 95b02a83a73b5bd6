// The project's small synthesiser: band-limited oscillators, envelopes, filters, pitch sweeps,
// sine FM and a simple reverb, rendering floating-point signals for the sound and music
// generators. Every render is deterministic: noise comes from a seeded generator of its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace glint::synth {

inline constexpr int kSampleRate = 44100;

// Samples in -1..1; stereo signals are kept as two of them.
using Signal = std::vector<float>;

// xorshift32; never the program's random generator, so that a render never depends on what
// else ran before it.
class TNoiseSource {
public:
    explicit TNoiseSource(uint32_t seed);
    float NextBipolar(); // [-1, 1)
    double NextUnit();   // [0, 1)
    uint32_t NextIndex(uint32_t count); // 0 .. count - 1; 0 for a count of 0

private:
    uint32_t m_state;
};

// FNV-1a of the name: a stable seed per cue, independent of the order cues are rendered in.
uint32_t SeedFromName(std::string_view name);

double NoteHz(double midiNote);
double DbToGain(double db);

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Linear attack, exponential decay toward the sustain level (decay is the time constant),
// and a release that reaches exactly zero after `release` seconds, so a voice never ends in
// a step.
struct TEnvelope {
    double attack = 0.002; // s
    double decay = 0.1;    // s, time constant; 0 holds the full level
    double sustain = 0.0;  // level after the decay, 0..1
    double release = 0.05; // s
    double Level(double t, double gate) const;
};

struct TVoice {
    Wave wave = Wave::Sine;
    double start = 0.0;      // s into the signal
    double gate = 0.1;       // s until the release begins; the voice lasts gate + release
    double freq = 440.0;     // Hz at the start
    double freqEnd = 0.0;    // Hz at the end of the sweep; 0 keeps freq
    double sweep = 0.0;      // s the exponential sweep takes; 0 = the whole voice
    double gain = 1.0;
    double pulseWidth = 0.5; // square duty cycle
    double vibratoRate = 0.0;  // Hz
    double vibratoDepth = 0.0; // semitones
    double vibratoDelay = 0.0; // s before the vibrato fades in
    double fmRatio = 0.0;    // sine carrier modulated by a sine at freq * fmRatio (0 = off)
    double fmIndex = 0.0;
    double fmDecay = 0.0;    // s, time constant of the index; 0 keeps it
    double lowpass = 0.0;    // Hz at the start (0 = no low-pass)
    double lowpassEnd = 0.0; // Hz at the end of the voice; 0 keeps lowpass
    double highpass = 0.0;   // Hz (0 = none)
    double resonance = 0.707;
    double detune = 0.0;     // cents of a second, detuned copy of the oscillator (0 = none)
    double pan = 0.0;        // -1 left .. 1 right, for stereo renders
    TEnvelope env;
    uint32_t seed = 1;       // noise and the detuned copy's phase

    double Length() const { return gate + env.release; }
};

// Adds the voice into the signal, growing it as needed.
void Render(const TVoice& voice, Signal& out);
// Adds the voice into two channels with a constant-power pan.
void RenderStereo(const TVoice& voice, Signal& left, Signal& right);

// RBJ biquad; the coefficients may change from sample to sample for sweeps.
class TBiquad {
public:
    void SetLowpass(double hz, double q);
    void SetHighpass(double hz, double q);
    void SetBandpass(double hz, double q);
    float Process(float x);

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

struct TReverbSettings {
    double room = 0.5;    // 0..1, the comb feedback
    double damping = 0.5; // 0..1, high-frequency loss per pass
    double wet = 0.2;
    double dry = 1.0;
};

// A Schroeder reverb (parallel damped combs, then allpasses) processed in place; the signal
// must already be long enough to hold the tail.
void ApplyReverb(Signal& mono, const TReverbSettings& settings);
void ApplyReverbStereo(Signal& left, Signal& right, const TReverbSettings& settings);

// Adds `from` into `into` at an offset, growing `into` as needed.
void MixInto(Signal& into, const Signal& from, double offsetSeconds, double gain);
void Resize(Signal& signal, double seconds);

double Peak(const Signal& signal);
void Scale(Signal& signal, double gain);
// Raised-cosine fades at both ends, so that a cue starts and ends at silence.
void FadeEdges(Signal& signal, double inSeconds, double outSeconds);

// Interleaves channels of equal length.
std::vector<float> Interleave(const Signal& left, const Signal& right);
// Clamped to -1..1 and rounded half to even onto the 16-bit scale.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);

} // namespace glint::synth
