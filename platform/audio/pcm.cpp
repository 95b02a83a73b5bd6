#include "platform/audio/pcm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/audio_device.h"
#include "engine/foundation/convert.h"

namespace glint {

namespace {

// Zero crossings of the sinc on each side at full bandwidth, and sub-sample positions of the
// kernel table: about 16-bit quality for the sounds of a casual game, at a modest load cost.
constexpr int kZeroCrossings = 16;
constexpr std::uint64_t kPhases = 512;

double BlackmanWindow(double t)
{
    if (t <= -1.0 || t >= 1.0) return 0.0;
    return 0.42 + 0.5 * std::cos(std::numbers::pi * t) + 0.08 * std::cos(2.0 * std::numbers::pi * t);
}

double Sinc(double x)
{
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

std::int16_t ToSample16(double value)
{
    return static_cast<std::int16_t>(std::clamp(RoundHalfEven(value), -32768, 32767));
}

} // namespace

std::string CheckPcmShape(std::uint64_t frames, int channels, int rate)
{
    if (channels < 1 || channels > 2) return "unsupported channel count " + std::to_string(channels);
    if (rate < kMinPcmRate || rate > kMaxPcmRate) return "unsupported sample rate " + std::to_string(rate);
    if (frames == 0) return "no audio frames";
    // Compared at the output rate, where the sample will be kept.
    const std::uint64_t limit = kMaxSampleSeconds * static_cast<std::uint64_t>(rate);
    if (frames > limit) return "longer than " + std::to_string(kMaxSampleSeconds) + " seconds";
    return {};
}

TPcmBuffer ResampleToOutputRate(TPcmBuffer source, bool loop)
{
    const std::uint64_t inFrames = source.Frames();
    if (source.rate == kAudioOutputRate || inFrames == 0 || source.rate <= 0) return source;

    const std::uint64_t inRate = static_cast<std::uint64_t>(source.rate);
    const std::uint64_t outRate = kAudioOutputRate;
    const std::uint64_t outFrames = std::max<std::uint64_t>(1, (inFrames * outRate + inRate / 2) / inRate);
    const int channels = source.channels;

    // The kernel in input-sample units: its cut-off is the lower Nyquist frequency of the two
    // rates, so it widens by the same factor when the input is faster than the output.
    const double cutoff = std::min(1.0, static_cast<double>(outRate) / static_cast<double>(inRate));
    const int halfTaps = RoundHalfEven(std::ceil(kZeroCrossings / cutoff));
    const int taps = 2 * halfTaps;
    std::vector<float> table(static_cast<std::size_t>(kPhases) * static_cast<std::size_t>(taps));
    for (std::uint64_t phase = 0; phase < kPhases; ++phase) {
        const double frac = static_cast<double>(phase) / static_cast<double>(kPhases);
        float* row = &table[phase * static_cast<std::size_t>(taps)];
        double sum = 0.0;
        for (int t = 0; t < taps; ++t) {
            const double x = static_cast<double>(t - halfTaps + 1) - frac;
            const double w = cutoff * Sinc(cutoff * x) * BlackmanWindow(x / halfTaps);
            row[t] = static_cast<float>(w);
            sum += w;
        }
        // Each phase passes a constant signal unchanged, so levels do not ripple.
        for (int t = 0; t < taps; ++t) row[t] = static_cast<float>(row[t] / sum);
    }

    TPcmBuffer out;
    out.channels = channels;
    out.rate = kAudioOutputRate;
    out.samples.resize(static_cast<std::size_t>(outFrames) * static_cast<std::size_t>(channels));
    const std::int64_t n = static_cast<std::int64_t>(inFrames);
    const std::int16_t* in = source.samples.data();

    for (std::uint64_t j = 0; j < outFrames; ++j) {
        // Exact rational position: integer frame plus a phase rounded to the table's step.
        const std::uint64_t numerator = j * inRate;
        std::uint64_t base = numerator / outRate;
        std::uint64_t phase = ((numerator % outRate) * kPhases + outRate / 2) / outRate;
        if (phase == kPhases) {
            phase = 0;
            ++base;
        }
        const float* row = &table[phase * static_cast<std::size_t>(taps)];
        const std::int64_t first = static_cast<std::int64_t>(base) - halfTaps + 1;
        double acc[2] = {0.0, 0.0};
        if (first >= 0 && first + taps <= n) {
            const std::int16_t* p = in + first * channels;
            for (int t = 0; t < taps; ++t)
                for (int c = 0; c < channels; ++c) acc[c] += row[t] * p[t * channels + c];
        } else {
            for (int t = 0; t < taps; ++t) {
                std::int64_t i = first + t;
                if (loop) {
                    i %= n;
                    if (i < 0) i += n;
                } else if (i < 0 || i >= n) {
                    continue;
                }
                for (int c = 0; c < channels; ++c) acc[c] += row[t] * in[i * channels + c];
            }
        }
        for (int c = 0; c < channels; ++c) out.samples[j * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = ToSample16(acc[c]);
    }
    return out;
}

} // namespace glint
