// The FastTracker 2 extended module (.xm, version 1.04) that the music generator writes:
// patterns of note cells, an order list that loops back to a restart position, and
// instruments of one 16-bit sample each with a volume envelope and auto-vibrato.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glint::music {

inline constexpr uint8_t kKeyOff = 97;     // the note value that releases a note
inline constexpr int kMiddleCNote = 49;    // C-4, the note a sample plays at its base rate

struct TXmSample {
    std::string name;
    std::vector<int16_t> data;
    uint32_t loopStart = 0;  // in samples
    uint32_t loopLength = 0; // in samples; 0 = no loop
    uint8_t volume = 64;     // 0..64
    int8_t finetune = 0;     // 1/128 semitone
    uint8_t panning = 128;
    int8_t relativeNote = 0; // semitones added to every note
};

struct TXmEnvelopePoint {
    uint16_t tick = 0;
    uint16_t value = 0; // 0..64
};

struct TXmInstrument {
    std::string name;
    TXmSample sample;
    std::vector<TXmEnvelopePoint> volumeEnvelope; // up to 12 points; empty = none
    int sustainPoint = -1;                       // index of the point held until key-off
    uint16_t fadeout = 0;                        // volume lost per tick after key-off
    uint8_t vibratoType = 0;
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoRate = 0;
};

struct TXmCell {
    uint8_t note = 0;       // 1..96 (1 = C-0), kKeyOff, 0 = none
    uint8_t instrument = 0; // 1-based, 0 = none
    uint8_t volume = 0;     // volume column: 0x10 + 0..64 sets the volume, 0 = none
    uint8_t effect = 0;
    uint8_t param = 0;
    bool Empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

struct TXmPattern {
    int rows = 64;
    int channels = 0;
    std::vector<TXmCell> cells; // rows * channels, row by row

    TXmPattern(int rowCount, int channelCount);
    TXmCell& At(int row, int channel);
    const TXmCell& At(int row, int channel) const;
};

struct TXmModule {
    std::string name;
    int channels = 8;
    int speed = 6;  // ticks per row
    int bpm = 125;  // a tick lasts 2.5 / bpm seconds
    std::vector<uint8_t> order;
    int restart = 0; // the order position the song loops back to
    std::vector<TXmPattern> patterns;
    std::vector<TXmInstrument> instruments;
};

// The whole file; names are cut to their field widths, samples delta-encoded as the format
// stores them.
std::vector<uint8_t> EncodeXm(const TXmModule& module);

// XM note of a MIDI note number (60 = middle C = C-4); 0 outside the format's range.
uint8_t XmNote(int midiNote);

} // namespace glint::music
