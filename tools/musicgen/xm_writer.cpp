/*
 * Serialises a module into the bytes of an XM file: the header with its order table, then the
 * patterns, then each instrument followed directly by its sample data. The byte writer appends
 * little-endian fields in call order, so the sequence of writes is the file layout. The header
 * size constants are written into the file and must match the fields actually emitted. Patterns
 * are packed by leaving out empty cell fields.
 */
#include "tools/musicgen/xm_writer.h"

#include <algorithm>
#include <string_view>

namespace glint::music {

namespace {

// The size field counts itself: 4 bytes, eight 16-bit fields and 256 order bytes make 276. The 60
// bytes before it are not included.
constexpr uint32_t kHeaderSize = 276;          // from the header-size field to the order table's end
constexpr uint32_t kPatternHeaderSize = 9;
// This is the sum of what WriteInstrument emits before the sample header, its own 4 bytes
// included. A field added there or removed must change it, or readers look for the sample header
// in the wrong place.
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr size_t kEnvelopePoints = 12;

class TByteWriter {
public:
    void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v & 0xFF)); }
    // The low byte goes first, here and in U32, so 276 (0x0114) is stored as 14 01 00 00.
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // A fixed-width field, cut or padded with zero bytes.
    void Text(std::string_view text, size_t width)
    {
        for (size_t i = 0; i < width; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Cells are written row by row, channel by channel, in the order TXmPattern stores them. An empty
// cell shrinks to the single byte 0x80; one with note, instrument and volume is 0x87 and three
// bytes.
std::vector<uint8_t> PackPattern(const TXmPattern& p)
{
    std::vector<uint8_t> out;
    for (const TXmCell& c : p.cells) {
        // The high bit marks a packed cell; the low five bits say which fields follow.
        uint8_t flags = 0x80;
        if (c.note != 0) flags |= 0x01;
        if (c.instrument != 0) flags |= 0x02;
        if (c.volume != 0) flags |= 0x04;
        if (c.effect != 0) flags |= 0x08;
        if (c.param != 0) flags |= 0x10;
        out.push_back(flags);
        if (c.note != 0) out.push_back(c.note);
        if (c.instrument != 0) out.push_back(c.instrument);
        if (c.volume != 0) out.push_back(c.volume);
        if (c.effect != 0) out.push_back(c.effect);
        if (c.param != 0) out.push_back(c.param);
    }
    return out;
}

// Writes 12 points regardless of how many are given, filling up with default ones, so the header
// keeps its fixed size.
void WriteEnvelope(TByteWriter& w, const std::vector<TXmEnvelopePoint>& points)
{
    for (size_t i = 0; i < kEnvelopePoints; ++i) {
        const TXmEnvelopePoint p = i < points.size() ? points[i] : TXmEnvelopePoint{};
        w.U16(p.tick);
        w.U16(p.value);
    }
}

void WriteInstrument(TByteWriter& w, const TXmInstrument& inst)
{
    // Points past the twelfth are dropped, and the count written below has to agree with that.
    const size_t points = std::min(inst.volumeEnvelope.size(), kEnvelopePoints);
    w.U32(kInstrumentHeaderSize);
    w.Text(inst.name, 22);
    w.U8(0);  // type
    w.U16(1); // one sample
    w.U32(kSampleHeaderSize);
    w.Zeros(96); // every note plays sample 0
    WriteEnvelope(w, inst.volumeEnvelope);
    WriteEnvelope(w, {});
    w.U8(static_cast<uint32_t>(points));
    w.U8(0); // panning points
    // A negative index means no sustain, and one beyond the stored points is treated the same way,
    // so the flag is set only for a point that exists.
    const bool sustain = inst.sustainPoint >= 0 && static_cast<size_t>(inst.sustainPoint) < points;
    w.U8(sustain ? static_cast<uint32_t>(inst.sustainPoint) : 0);
    w.U8(0); // volume loop start
    w.U8(0); // volume loop end
    w.U8(0); // panning sustain
    w.U8(0);
    w.U8(0);
    w.U8((points > 0 ? 1u : 0u) | (sustain ? 2u : 0u)); // volume envelope on, sustain
    w.U8(0);                                             // no panning envelope
    w.U8(inst.vibratoType);
    w.U8(inst.vibratoSweep);
    w.U8(inst.vibratoDepth);
    w.U8(inst.vibratoRate);
    w.U16(inst.fadeout);
    w.Zeros(22);

    const TXmSample& s = inst.sample;
    const auto length = static_cast<uint32_t>(s.data.size());
    // The start is limited first, so the subtraction on the next line cannot go below zero. With
    // 100 samples, a loop from 80 of length 50 is cut to 20.
    const uint32_t loopStart = std::min(s.loopStart, length);
    const uint32_t loopLength = std::min(s.loopLength, length - loopStart);
    w.U32(length * 2); // lengths are in bytes
    w.U32(loopStart * 2);
    w.U32(loopLength * 2);
    w.U8(s.volume);
    // The signed value is stored as its two's complement byte, so -16 becomes 0xF0.
    w.U8(static_cast<uint8_t>(s.finetune));
    w.U8((loopLength > 0 ? 1u : 0u) | 0x10u); // forward loop, 16-bit
    w.U8(s.panning);
    w.U8(static_cast<uint8_t>(s.relativeNote));
    w.U8(0);
    w.Text(s.name, 22);
}

void WriteSampleData(TByteWriter& w, const TXmSample& s)
{
    // NOTE: the format stores each sample as the difference from the one before, wrapped
    // to 16 bits; the difference is taken on the unsigned bit patterns and cut to 16 bits.
    uint16_t previous = 0;
    for (const int16_t v : s.data) {
        const auto current = static_cast<uint16_t>(v);
        // Samples 100 and then 50 are stored as 100 and 65486, which is -50 modulo 65536; a reader
        // adding them up in 16 bits gets 50 back.
        w.U16(static_cast<uint16_t>(current - previous));
        previous = current;
    }
}

} // namespace

TXmPattern::TXmPattern(int rowCount, int channelCount)
    : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount) * static_cast<size_t>(channelCount))
{
}

// Cells lie row after row, so with 10 channels row 1, channel 2 is cell 12. The at() call throws
// for an index past the end of the vector.
TXmCell& TXmPattern::At(int row, int channel)
{
    return cells.at(static_cast<size_t>(row) * static_cast<size_t>(channels) + static_cast<size_t>(channel));
}

const TXmCell& TXmPattern::At(int row, int channel) const
{
    return cells.at(static_cast<size_t>(row) * static_cast<size_t>(channels) + static_cast<size_t>(channel));
}

// Note 60 maps to kMiddleCNote. Results outside 1 to 96 become 0, which PackPattern leaves out, so
// such a note stays silent rather than turning into another one.
uint8_t XmNote(int midiNote)
{
    const int note = midiNote - 60 + kMiddleCNote;
    return note >= 1 && note <= 96 ? static_cast<uint8_t>(note) : 0;
}

std::vector<uint8_t> EncodeXm(const TXmModule& m)
{
    TByteWriter w;
    w.Text("Extended Module: ", 17);
    w.Text(m.name, 20);
    w.U8(0x1A);
    w.Text("glintmarsh musicgen", 20);
    w.U16(0x0104);
    w.U32(kHeaderSize);
    // The order table always takes 256 bytes: longer lists are cut and shorter ones are filled
    // with zeros, while this count says how many entries are in use.
    const size_t orders = std::min<size_t>(m.order.size(), 256);
    w.U16(static_cast<uint32_t>(orders));
    w.U16(static_cast<uint32_t>(m.restart));
    w.U16(static_cast<uint32_t>(m.channels));
    w.U16(static_cast<uint32_t>(m.patterns.size()));
    w.U16(static_cast<uint32_t>(m.instruments.size()));
    w.U16(1); // linear frequency table
    w.U16(static_cast<uint32_t>(m.speed));
    w.U16(static_cast<uint32_t>(m.bpm));
    for (size_t i = 0; i < 256; ++i) w.U8(i < orders ? m.order[i] : 0);

    for (const TXmPattern& p : m.patterns) {
        const std::vector<uint8_t> packed = PackPattern(p);
        w.U32(kPatternHeaderSize);
        w.U8(0); // packing type
        w.U16(static_cast<uint32_t>(p.rows));
        // The packed size has 16 bits. A cell takes at most 6 bytes, so 64 rows of 10 channels
        // need no more than 3840.
        w.U16(static_cast<uint32_t>(packed.size()));
        w.Bytes().insert(w.Bytes().end(), packed.begin(), packed.end());
    }
    for (const TXmInstrument& inst : m.instruments) {
        WriteInstrument(w, inst);
        WriteSampleData(w, inst.sample);
    }
    // Bytes() returns a reference, so the explicit move is what avoids copying the whole file.
    return std::move(w.Bytes());
}

} // namespace glint::music
