// The WAV form of the generated sounds: 16-bit PCM in a RIFF container, the plainest file the
// game's audio loader reads.
#pragma once

#include <cstdint>
#include <vector>

namespace glint::synth {

// A complete file: the 44-byte RIFF/WAVE header ("fmt " chunk of PCM, "data" chunk) and the
// interleaved samples, little-endian.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& interleaved, int channels, int sampleRate);

} // namespace glint::synth
