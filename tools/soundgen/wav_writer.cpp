/*
 * Builds a WAV file in memory by appending the header fields in file order and then the samples,
 * each number low byte first whatever the host's byte order.
 */
#include "tools/soundgen/wav_writer.h"

#include <string_view>

namespace glint::synth {

namespace {

void PutTag(std::vector<uint8_t>& out, std::string_view tag)
{
    out.insert(out.end(), tag.begin(), tag.end());
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// 44100 is 0x0000AC44 and comes out as 44 AC 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& interleaved, int channels, int sampleRate)
{
    const auto ch = static_cast<uint32_t>(channels);
    const auto rate = static_cast<uint32_t>(sampleRate);
    // Two bytes per sample: 100 stereo frames are 200 samples, so 400 here, 436 in the RIFF size
    // (the file less its first 8 bytes) and 444 in all.
    const auto dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);           // size of the PCM format chunk
    Put16(out, 1);            // PCM
    Put16(out, ch);
    Put32(out, rate);
    Put32(out, rate * ch * 2); // bytes per second
    Put16(out, ch * 2);        // bytes per frame
    Put16(out, 16);            // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (const int16_t s : interleaved) Put16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace glint::synth
