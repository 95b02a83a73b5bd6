// The Ogg Vorbis form of the longer generated sounds and of the streamed music, encoded with
// libvorbisenc, and the decoder the generators use to check what they wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace glint::synth {

struct TDecodedAudio {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> interleaved;
};

// Variable bit rate at the given quality (-0.1 .. 1.0). The stream serial is fixed by the
// caller so that the same samples always give the same bytes. Nothing on an encoder failure.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodeVorbis(const std::vector<float>& interleaved, int channels,
                                                               int sampleRate, float quality, uint32_t serial);

// Nothing when the bytes are not an Ogg Vorbis stream.
[[nodiscard]] std::optional<TDecodedAudio> DecodeVorbis(const std::vector<uint8_t>& bytes);

} // namespace glint::synth
