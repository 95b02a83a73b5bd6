// The in-game music: songs written as chord charts and eighth-note melodies, arranged by a
// small composer into module patterns (drums, bass, a three-voice pad, an arpeggio and a
// lead) with an order list that loops back past the intro.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tools/musicgen/instruments.h"
#include "tools/musicgen/xm_writer.h"

namespace glint::music {

enum class Drums { None, Light, Full };
enum class BassLine { None, Calm, Drive };

// Four bars of 4/4, one pattern of 64 rows (a row is a sixteenth).
struct TSection {
    std::array<std::string_view, 4> chords; // "C", "Am", "E7", "Fmaj7", "Dm7", "Gsus4", "F#m" ...
    std::string_view melody;                // 32 eighths: "E5", "F#4", "." holds, "-" releases; empty = none
    Drums drums = Drums::Full;
    BassLine bass = BassLine::Drive;
    bool pad = true;
    bool arpeggio = true;
};

struct TSong {
    std::string_view name; // module title
    std::string_view file; // file name in data/music
    std::string_view resource;
    int bpm = 120;
    InstrumentKind arpeggio = InstrumentKind::Bell;
    std::vector<TSection> sections;
    std::vector<uint8_t> order; // section indices
    int restart = 1;            // order position the loop returns to
};

std::span<const TSong> AllSongs();

struct TChord {
    int root = 0;               // pitch class, 0 = C
    std::vector<int> intervals; // semitones above the root, the root's 0 first
};

// Nothing for a chord the charts do not know.
std::optional<TChord> ParseChord(std::string_view text);
// MIDI note of a melody token such as "C5" (72) or "F#4"; nothing for anything else.
std::optional<int> ParseNote(std::string_view text);

// The song as a module; `gain` scales every sample (the generator lowers it when the mix
// would peak too high).
TXmModule ComposeSong(const TSong& song, double gain = 1.0);

} // namespace glint::music
