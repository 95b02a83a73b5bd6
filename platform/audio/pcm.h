// Decoded sample data: 16-bit interleaved PCM, one or two channels, and its conversion to the
// output rate at load time. The file decoders (WAV through SDL, OGG Vorbis) produce it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glint {

struct TPcmBuffer {
    std::vector<std::int16_t> samples; // interleaved, channels per frame
    int channels = 0;                  // 1 or 2
    int rate = 0;                      // frames per second

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Limits that keep a hostile or unreasonable file from allocating without bound.
inline constexpr int kMinPcmRate = 1000;
inline constexpr int kMaxPcmRate = 192000;
inline constexpr std::uint64_t kMaxSampleSeconds = 600;

// Decodes a whole file in memory; nothing on failure, with the reason in error.
using PcmDecoder = std::optional<TPcmBuffer> (*)(std::span<const std::byte> file, std::string& error);

// Empty when the rate and channel count are usable and the length at the output rate stays
// within kMaxSampleSeconds; otherwise the reason.
std::string CheckPcmShape(std::uint64_t frames, int channels, int rate);

// The buffer at the output rate (handed back as it is when it already is). Windowed-sinc interpolation whose
// cut-off follows the lower of the two rates, so that downsampling does not alias. A looping
// sample wraps around its ends, so that the loop seam stays smooth.
TPcmBuffer ResampleToOutputRate(TPcmBuffer source, bool loop);

} // namespace glint
