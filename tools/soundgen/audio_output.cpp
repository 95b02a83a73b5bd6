/*
 * Encodes samples as WAV in one step, or as Ogg Vorbis in a loop that decodes each result and
 * turns the input down until the decoded peak is within the limit.
 */
#include "tools/soundgen/audio_output.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/foundation/log.h"
#include "tools/soundgen/synth.h"
#include "tools/soundgen/vorbis_codec.h"
#include "tools/soundgen/wav_writer.h"

namespace glint::synth {

namespace {

constexpr int kMaxPeakPasses = 6;

double PeakOf(const std::vector<float>& samples)
{
    // Stays 0 for no samples or silence, which passes the limit test before the division by peak.
    double peak = 0.0;
    for (const float s : samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

} // namespace

std::optional<std::vector<uint8_t>> EncodeAudio(std::vector<float> interleaved, const TEncodeSettings& settings)
{
    if (settings.format == AudioFormat::Wav) return EncodeWav(ToPcm16(interleaved), settings.channels, kSampleRate);
    const double limit = DbToGain(settings.peakLimitDb);
    for (int pass = 0; pass < kMaxPeakPasses; ++pass) {
        auto bytes = EncodeVorbis(interleaved, settings.channels, kSampleRate, settings.oggQuality, settings.serial);
        if (!bytes) return std::nullopt;
        const auto decoded = DecodeVorbis(*bytes);
        if (!decoded) return std::nullopt;
        const double peak = PeakOf(decoded->interleaved);
        if (peak <= limit) return bytes;
        // Aims slightly below the limit, because a lossy codec's peak does not scale exactly with
        // its input. Limit 0.708 and peak 0.8 give about 0.88. The scaling adds up over the
        // passes.
        const float gain = static_cast<float>(limit / peak * 0.995);
        for (float& s : interleaved) s *= gain;
    }
    // Still too loud after the last pass: the caller gets nothing rather than a file over the
    // limit.
    return std::nullopt;
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string_view tag)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        LogError(tag, "cannot write " + path.string());
        return false;
    }
    return true;
}

} // namespace glint::synth
