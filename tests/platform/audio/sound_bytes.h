// Tiny sound files built byte by byte for the audio tests and the mixer benchmark: WAV files
// with a hand-written header and a minimal four-channel ProTracker module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glint::test {

using Bytes = std::vector<std::byte>;

// A PCM WAV file: 16-bit samples (interleaved) or unsigned 8-bit ones.
Bytes MakeWav16(const std::vector<std::int16_t>& samples, int channels, int rate);
Bytes MakeWav8(const std::vector<std::uint8_t>& samples, int channels, int rate);
// frames of one value on every channel.
std::vector<std::int16_t> ConstantPcm(std::int16_t value, std::size_t frames, int channels = 1);

// One note of a module pattern.
struct ModNote {
    int row = 0;
    int channel = 0;  // 0 .. channels - 1
    int period = 428; // Amiga period; 428 is C-2
    int sample = 1;   // 1..31; 0 = no sample change
    int effect = 0;   // effect command 0..15
    int param = 0;
};

// A ProTracker module of 4 ("M.K."), 8 ("8CHN") or 16 ("16CH") channels with one pattern
// played once per pass of the song, and one sample (signed 8-bit data, an even number of
// bytes) that loops whole when loop is set.
Bytes MakeMod(const std::vector<std::int8_t>& sampleData, bool loop, const std::vector<ModNote>& notes,
              int channels = 4);
// A square wave of the given period in bytes, repeated to length bytes.
std::vector<std::int8_t> SquareWave(std::size_t length, std::size_t period, std::int8_t level);

} // namespace glint::test
