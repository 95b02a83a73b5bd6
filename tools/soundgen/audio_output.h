// Turns rendered samples into the bytes of a WAV or Ogg Vorbis file under a peak limit, and
// writes generated files; shared by the sound and the music generators.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace glint::synth {

enum class AudioFormat { Wav, Ogg };

struct TEncodeSettings {
    AudioFormat format = AudioFormat::Wav;
    int channels = 1;
    double peakLimitDb = -3.0; // the decoded file never peaks above this
    float oggQuality = 0.4f;
    uint32_t serial = 1;       // Ogg stream serial
};

// WAV: the samples as they are (the caller has scaled them). Ogg: encoded, decoded and, when
// the codec's ringing pushed the decoded peak over the limit, scaled down and encoded again.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodeAudio(std::vector<float> interleaved, const TEncodeSettings& settings);

// Writes the whole file; a failure is logged under the tag with the file's path.
[[nodiscard]] bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string_view tag);

} // namespace glint::synth
