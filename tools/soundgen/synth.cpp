/*
 * Turns a voice description into samples and offers the buffer tools that combine them.
 * RenderVoice does the main work: for each sample it derives the pitch, makes an oscillator, FM or
 * noise value, filters it and applies the envelope. Render and RenderStereo then place the result
 * in a caller's buffer through MixInto, which grows the buffer as needed. The reverbs work in
 * place on finished mixes and keep their delay lines only for the duration of a call. Randomness
 * comes from seeded generators, so equal input gives equal output.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/foundation/convert.h"

namespace glint::synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Samples from a time in seconds; the sample grid is what a render can address, so rounding
// (half to even, as everywhere) is the conversion.
size_t SamplesOf(double seconds)
{
    // Zero and negative times map to sample 0, which also protects the unsigned cast.
    return seconds <= 0.0 ? 0 : static_cast<size_t>(RoundHalfEven(seconds * kSampleRate));
}

// The polynomial correction of a step at phase 0 that keeps saw and square waves from
// aliasing audibly at the pitches the cues use.
double PolyBlep(double phase, double dt)
{
    // Phase must be in [0, 1) and dt is the phase step per sample, so just the sample on each side
    // of the step is changed. With phase 0.01 and dt 0.02, t is 0.5 and the result is -0.25; the
    // saw then gives -0.73 instead of -0.98.
    if (phase < dt) {
        const double t = phase / dt;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double t = (phase - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap(double phase)
{
    return phase - std::floor(phase);
}

double Oscillate(Wave wave, double phase, double dt, double pulseWidth)
{
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Triangle:
        return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Square: {
        double v = phase < pulseWidth ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        // Shifts the phase so that the falling edge at pulseWidth lands on 0, where PolyBlep
        // expects a step. The sign is reversed because this edge goes down.
        v -= PolyBlep(Wrap(phase + 1.0 - pulseWidth), dt);
        return v;
    }
    case Wave::Saw:
        return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Noise:
        // RenderVoice draws noise from its own generator and does not come here for it.
        return 0.0;
    }
    return 0.0;
}

double ClampCutoff(double hz)
{
    // The filter formulas need a cutoff above 0 and below half the sample rate; beyond that the
    // sine in them turns negative and the filter becomes unstable.
    return std::clamp(hz, 10.0, 0.45 * kSampleRate);
}

// Renders the voice into a fresh buffer of its own length; the callers place it.
Signal RenderVoice(const TVoice& v)
{
    const double length = v.Length();
    const size_t count = SamplesOf(length);
    Signal out(count, 0.0f);
    TNoiseSource noise(v.seed);
    double phase = 0.0;
    // The second oscillator starts at a seeded random phase, so the detuned pair does not begin
    // every note in step.
    double phase2 = TNoiseSource(v.seed ^ 0x9E3779B9u).NextUnit();
    double modPhase = 0.0;
    TBiquad low;
    TBiquad high;
    const bool useLow = v.lowpass > 0.0;
    const bool useHigh = v.highpass > 0.0;
    if (useHigh) high.SetHighpass(ClampCutoff(v.highpass), v.resonance);
    const double sweep = v.sweep > 0.0 ? v.sweep : length;
    const double ratio = v.freqEnd > 0.0 && v.freq > 0.0 ? v.freqEnd / v.freq : 1.0;
    const double lowRatio = (useLow && v.lowpassEnd > 0.0) ? v.lowpassEnd / v.lowpass : 1.0;
    const double detuneFactor = std::pow(2.0, v.detune / 1200.0);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Interpolates by ratio, so equal times cover equal musical intervals: halfway from 1900
        // to 1100 Hz the pitch is about 1446 Hz. After the sweep time it stays at freqEnd.
        double hz = v.freq * std::pow(ratio, std::min(t, sweep) / sweep);
        if (v.vibratoDepth > 0.0 && t > v.vibratoDelay) {
            const double fadeIn = std::min(1.0, (t - v.vibratoDelay) / 0.15);
            hz *= std::pow(2.0, fadeIn * v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);
        }
        const double dt = hz / kSampleRate;
        double s = 0.0;
        if (v.wave == Wave::Noise) {
            s = noise.NextBipolar();
        } else if (v.fmRatio > 0.0) {
            const double index = v.fmDecay > 0.0 ? v.fmIndex * std::exp(-t / v.fmDecay) : v.fmIndex;
            s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
            modPhase = Wrap(modPhase + dt * v.fmRatio);
        } else {
            s = Oscillate(v.wave, phase, dt, v.pulseWidth);
            if (v.detune != 0.0) {
                s = 0.5 * (s + Oscillate(v.wave, phase2, dt * detuneFactor, v.pulseWidth));
                phase2 = Wrap(phase2 + dt * detuneFactor);
            }
        }
        // Phase is accumulated and not computed from t, so glides and vibrato change the speed of
        // the wave without a jump in it.
        phase = Wrap(phase + dt);
        if (useLow) {
            // Coefficients are costly to compute, so they are renewed every 16 samples. The first
            // sample is included, so the filter is set before its first use, and its history
            // carries on across updates.
            if ((i & 15) == 0) {
                const double cut = v.lowpass * std::pow(lowRatio, t / length);
                low.SetLowpass(ClampCutoff(cut), v.resonance);
            }
            s = low.Process(static_cast<float>(s));
        }
        if (useHigh) s = high.Process(static_cast<float>(s));
        // The envelope comes after the filters, so their ringing is also silenced at the end of
        // the voice.
        out[i] = static_cast<float>(s * v.gain * v.env.Level(t, v.gate));
    }
    return out;
}

// A delay line with feedback. The oldest sample is read before its slot is overwritten, and store
// low-passes the feedback, so each pass round the loop loses treble. The buffer must not be empty,
// as the index wraps by its size.
struct TComb {
    std::vector<float> buffer;
    size_t index = 0;
    float store = 0.0f;
    float Process(float x, float feedback, float damp)
    {
        const float y = buffer[index];
        store = y * (1.0f - damp) + store * damp;
        buffer[index] = x + store * feedback;
        index = (index + 1) % buffer.size();
        return y;
    }
};

// Smears each incoming echo into a denser series. It also needs a buffer that has been given its
// length.
struct TAllpass {
    std::vector<float> buffer;
    size_t index = 0;
    float Process(float x)
    {
        const float y = buffer[index];
        buffer[index] = x + y * 0.5f;
        index = (index + 1) % buffer.size();
        return y - x;
    }
};

// Delay lengths in samples at 44100 Hz, mutually prime so the echoes do not pile up.
constexpr std::array<size_t, 8> kCombLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllpassLengths{556, 441, 341, 225};
// Added to the delays of the right channel, e.g. 1116 becomes 1139, so that two channels fed with
// the same input ring differently.
constexpr size_t kStereoSpread = 23;

class TReverbChannel {
public:
    explicit TReverbChannel(size_t spread)
    {
        for (size_t i = 0; i < kCombLengths.size(); ++i) m_combs[i].buffer.assign(kCombLengths[i] + spread, 0.0f);
        for (size_t i = 0; i < kAllpassLengths.size(); ++i) m_allpasses[i].buffer.assign(kAllpassLengths[i] + spread, 0.0f);
    }
    float Process(float x, float feedback, float damp)
    {
        // The combs run side by side on the same input and their outputs add up; the allpasses
        // then follow one after another on that sum.
        float sum = 0.0f;
        for (TComb& c : m_combs) sum += c.Process(x, feedback, damp);
        for (TAllpass& a : m_allpasses) sum = a.Process(sum);
        return sum;
    }

private:
    std::array<TComb, kCombLengths.size()> m_combs;
    std::array<TAllpass, kAllpassLengths.size()> m_allpasses;
};

constexpr float kReverbInputGain = 0.015f;
constexpr float kReverbWetScale = 3.0f;

float Feedback(const TReverbSettings& s)
{
    // Maps room 0 to 1 onto 0.7 to 0.98; 0.5 gives 0.84. Staying below 1 is what makes the echoes
    // die away.
    return static_cast<float>(std::clamp(s.room, 0.0, 1.0) * 0.28 + 0.7);
}

float Damp(const TReverbSettings& s)
{
    return static_cast<float>(std::clamp(s.damping, 0.0, 1.0) * 0.4);
}

} // namespace

// The shift-and-xor generator would stay at 0 for good, so seed 0 is replaced.
TNoiseSource::TNoiseSource(uint32_t seed) : m_state(seed == 0 ? 0x6D2B79F5u : seed) {}

float TNoiseSource::NextBipolar()
{
    return static_cast<float>(NextUnit() * 2.0 - 1.0);
}

double TNoiseSource::NextUnit()
{
    // The order and sizes of the shifts define the sequence; changing them alters every cue with
    // noise or sparkles. The state is never 0, so the result lies strictly between 0 and 1.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<double>(m_state) / 4294967296.0;
}

uint32_t TNoiseSource::NextIndex(uint32_t count)
{
    // Advances the state even when count is 0, so the number of draws does not depend on count.
    NextUnit();
    return count == 0 ? 0 : m_state % count;
}

uint32_t SeedFromName(std::string_view name)
{
    // FNV-1a. The cast to an unsigned byte keeps the hash the same whether char is signed or not.
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

double NoteHz(double midiNote)
{
    // Note 69 is 440 Hz and 12 notes double it, so 81 is 880 Hz. Fractions are allowed: 63.5 is a
    // quarter tone below 64.
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

double DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

double TEnvelope::Level(double t, double gate) const
{
    if (t < 0.0) return 0.0;
    auto held = [this](double u) {
        if (attack > 0.0 && u < attack) return u / attack;
        // Without a decay the level stays at 1.0 and sustain is not looked at.
        if (decay <= 0.0) return 1.0;
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < gate) return held(t);
    // At least one millisecond, which avoids a division by zero and a click.
    const double rel = std::max(release, 0.001);
    const double u = (t - gate) / rel;
    if (u >= 1.0) return 0.0;
    // The release starts from the level reached at the gate, even in mid-attack, so there is no
    // jump. The square makes it fall quickly first: halfway through a quarter is left.
    return held(gate) * (1.0 - u) * (1.0 - u);
}

void Render(const TVoice& voice, Signal& out)
{
    MixInto(out, RenderVoice(voice), voice.start, 1.0);
}

void RenderStereo(const TVoice& voice, Signal& left, Signal& right)
{
    const Signal mono = RenderVoice(voice);
    // Maps pan -1 to 1 onto a quarter circle, which keeps the total power constant. The factor of
    // root 2 makes the centre exactly 1 in both channels; a hard pan gives 1.41 on one side and 0
    // on the other.
    const double angle = (std::clamp(voice.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    MixInto(left, mono, voice.start, std::cos(angle) * std::numbers::sqrt2);
    MixInto(right, mono, voice.start, std::sin(angle) * std::numbers::sqrt2);
}

// Divides by a0 once so that Process need not. The sample history is left alone, which lets
// RenderVoice move the cutoff in mid-note.
void TBiquad::Set(double b0, double b1, double b2, double a0, double a1, double a2)
{
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = a1 / a0;
    m_a2 = a2 / a0;
}

// Both hz and q must be above 0, and hz below half the sample rate; RenderVoice clamps the cutoff
// before calling.
void TBiquad::SetLowpass(double hz, double q)
{
    const double w = kTwoPi * hz / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void TBiquad::SetHighpass(double hz, double q)
{
    const double w = kTwoPi * hz / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void TBiquad::SetBandpass(double hz, double q)
{
    const double w = kTwoPi * hz / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

float TBiquad::Process(float x)
{
    const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    // The older value must be moved first, or it would be lost.
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return static_cast<float>(y);
}

void ApplyReverb(Signal& mono, const TReverbSettings& settings)
{
    TReverbChannel channel(0);
    const float feedback = Feedback(settings);
    const float damp = Damp(settings);
    const float wet = static_cast<float>(settings.wet) * kReverbWetScale;
    const float dry = static_cast<float>(settings.dry);
    for (float& s : mono) {
        // The factor 2 matches the stereo version, which feeds in left plus right, so equal
        // settings sound equally wet. The buffer keeps its length, so a tail beyond its end is
        // lost.
        const float r = channel.Process(s * kReverbInputGain * 2.0f, feedback, damp);
        s = s * dry + r * wet;
    }
}

void ApplyReverbStereo(Signal& left, Signal& right, const TReverbSettings& settings)
{
    TReverbChannel l(0);
    TReverbChannel r(kStereoSpread);
    const float feedback = Feedback(settings);
    const float damp = Damp(settings);
    const float wet = static_cast<float>(settings.wet) * kReverbWetScale;
    const float dry = static_cast<float>(settings.dry);
    // Samples of the longer channel past this point stay as they are.
    const size_t count = std::min(left.size(), right.size());
    for (size_t i = 0; i < count; ++i) {
        const float in = (left[i] + right[i]) * kReverbInputGain;
        const float wl = l.Process(in, feedback, damp);
        const float wr = r.Process(in, feedback, damp);
        left[i] = left[i] * dry + wl * wet;
        right[i] = right[i] * dry + wr * wet;
    }
}

void MixInto(Signal& into, const Signal& from, double offsetSeconds, double gain)
{
    const size_t offset = SamplesOf(offsetSeconds);
    // The buffer only ever grows here. into and from must be different signals, as the resize
    // would also change from.
    if (into.size() < offset + from.size()) into.resize(offset + from.size(), 0.0f);
    const float g = static_cast<float>(gain);
    for (size_t i = 0; i < from.size(); ++i) into[offset + i] += from[i] * g;
}

void Resize(Signal& signal, double seconds)
{
    signal.resize(SamplesOf(seconds), 0.0f);
}

double Peak(const Signal& signal)
{
    double peak = 0.0;
    for (const float s : signal) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

void Scale(Signal& signal, double gain)
{
    const float g = static_cast<float>(gain);
    for (float& s : signal) s *= g;
}

void FadeEdges(Signal& signal, double inSeconds, double outSeconds)
{
    const size_t n = signal.size();
    // Limited to the signal's length. In a very short signal the two fades overlap and their
    // weights multiply.
    const size_t in = std::min(n, SamplesOf(inSeconds));
    const size_t out = std::min(n, SamplesOf(outSeconds));
    for (size_t i = 0; i < in; ++i) {
        signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / in));
    }
    for (size_t i = 0; i < out; ++i) {
        // The last sample gets weight 0: the cue ends exactly at silence.
        const double u = static_cast<double>(i) / static_cast<double>(out > 1 ? out - 1 : 1);
        signal[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * u));
    }
}

std::vector<float> Interleave(const Signal& left, const Signal& right)
{
    const size_t count = std::min(left.size(), right.size());
    std::vector<float> out(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples)
{
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Clamping before the cast keeps the value in range for 16 bits. Scaling by 32767 makes
        // both sides symmetrical: -1.0 becomes -32767.
        const double v = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0) * 32767.0;
        out[i] = static_cast<int16_t>(RoundHalfEven(v));
    }
    return out;
}

} // namespace glint::synth
