/*
 * Writes whole WAV and MOD files into byte vectors, so that audio tests need no files on disk. The
 * WAV makers take a finished header from WavHeader and append the samples; MakeMod lays out
 * header, pattern and sample data in one pass. Fields are appended strictly in file order and
 * nothing is patched later, so sizes must be known before the first byte. WAV numbers go through
 * PutLe, the module's 16-bit numbers through PutBe16.
 */
#include "sound_bytes.h"

#include <cstring>
#include <string>

namespace glint::test {

namespace {

// Stops at the terminating zero without writing it, so a four-letter tag takes exactly four bytes.
void PutText(Bytes& out, const char* text)
{
    for (std::size_t i = 0; text[i] != 0; ++i) out.push_back(static_cast<std::byte>(text[i]));
}

// Lowest byte first: value 0x1234 with bytes = 2 gives 34 12. Higher bytes that do not fit are
// dropped.
void PutLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFFu));
}

void PutBe16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::byte>((value >> 8) & 0xFFu));
    out.push_back(static_cast<std::byte>(value & 0xFFu));
}

Bytes WavHeader(int channels, int rate, int bits, std::uint32_t dataBytes)
{
    Bytes out;
    // Bytes of one frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    PutText(out, "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the fmt chunk and
    // 8 for the data chunk's header make 36.
    PutLe(out, 36 + dataBytes, 4);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, static_cast<std::uint32_t>(channels), 2);
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    PutLe(out, static_cast<std::uint32_t>(rate) * blockAlign, 4);
    PutLe(out, blockAlign, 2);
    PutLe(out, static_cast<std::uint32_t>(bits), 2);
    PutText(out, "data");
    PutLe(out, dataBytes, 4);
    return out;
}

} // namespace

Bytes MakeWav16(const std::vector<std::int16_t>& samples, int channels, int rate)
{
    Bytes out = WavHeader(channels, rate, 16, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

Bytes MakeWav8(const std::vector<std::uint8_t>& samples, int channels, int rate)
{
    Bytes out = WavHeader(channels, rate, 8, static_cast<std::uint32_t>(samples.size()));
    for (std::uint8_t s : samples) out.push_back(static_cast<std::byte>(s));
    if (samples.size() % 2 != 0) out.push_back(std::byte{0}); // chunks are padded to even sizes
    return out;
}

std::vector<std::int16_t> ConstantPcm(std::int16_t value, std::size_t frames, int channels)
{
    return std::vector<std::int16_t>(frames * static_cast<std::size_t>(channels), value);
}

Bytes MakeMod(const std::vector<std::int8_t>& sampleData, bool loop, const std::vector<ModNote>& notes, int channels)
{
    const std::size_t width = static_cast<std::size_t>(channels);
    Bytes out;
    const char title[20] = "glint test";
    for (char c : title) out.push_back(static_cast<std::byte>(c));
    for (int s = 0; s < 31; ++s) {
        for (int i = 0; i < 22; ++i) out.push_back(std::byte{0}); // sample name
        // Lengths are stored in 16-bit words, so 64 bytes of sample data are written as 32. The
        // other 30 sample slots stay empty.
        const std::uint32_t words = s == 0 ? static_cast<std::uint32_t>(sampleData.size() / 2) : 0;
        PutBe16(out, words);
        out.push_back(std::byte{0});                            // finetune
        out.push_back(static_cast<std::byte>(s == 0 ? 64 : 0)); // volume
        PutBe16(out, 0);                                        // loop start (words)
        PutBe16(out, s == 0 && loop ? words : 1);               // loop length; 1 = no loop
    }
    out.push_back(std::byte{1});   // song length: one order
    out.push_back(std::byte{127}); // restart byte, unused
    for (int i = 0; i < 128; ++i) out.push_back(std::byte{0});
    PutText(out, channels == 16 ? "16CH" : channels == 8 ? "8CHN" : "M.K.");
    // 64 rows of one 4-byte cell per channel. A cell without a note stays zero.
    Bytes pattern(64 * width * 4, std::byte{0});
    for (const ModNote& n : notes) {
        // Cells run row by row, and the index is not checked: row must be below 64 and channel
        // below channels. A later note for the same cell replaces the earlier one.
        std::byte* cell = &pattern[(static_cast<std::size_t>(n.row) * width + static_cast<std::size_t>(n.channel)) * 4];
        // The sample number is split over two bytes around the 12-bit period. Sample 1 with period
        // 428 (0x1AC) and no effect gives 01 AC 10 00.
        cell[0] = static_cast<std::byte>((n.sample & 0xF0) | ((n.period >> 8) & 0x0F));
        cell[1] = static_cast<std::byte>(n.period & 0xFF);
        cell[2] = static_cast<std::byte>(((n.sample & 0x0F) << 4) | (n.effect & 0x0F));
        cell[3] = static_cast<std::byte>(n.param & 0xFF);
    }
    out.insert(out.end(), pattern.begin(), pattern.end());
    for (std::int8_t s : sampleData) out.push_back(static_cast<std::byte>(s));
    return out;
}

// The first period / 2 bytes of each period are level, the rest -level: period 4 and level 50 give
// 50, 50, -50, -50. The period must not be zero, since it is a divisor.
std::vector<std::int8_t> SquareWave(std::size_t length, std::size_t period, std::int8_t level)
{
    std::vector<std::int8_t> data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = (i % period) < period / 2 ? level : static_cast<std::int8_t>(-level);
    return data;
}

} // namespace glint::test
