/*
 * Turns chord charts and melody strings into tracker modules. Each section becomes one 64-row
 * pattern: drums come from step strings, bass, pad and arpeggio from the parsed chord of the bar,
 * and the lead with its echo from the melody tokens. The pad voicing is passed from section to
 * section, so the order of composing affects the notes. The finished module joins the patterns
 * with the order list and seven instruments, whose positions must agree with the instrument
 * numbers written into the cells.
 */
#include "tools/musicgen/songs.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/foundation/convert.h"

namespace glint::music {

namespace {

constexpr int kChannels = 10;
constexpr int kDrumChannel = 0; // kick and snare
constexpr int kHatChannel = 1;
constexpr int kBassChannel = 2;
constexpr int kPadChannel = 3; // three voices: 3, 4, 5
constexpr int kPadVoices = 3;
constexpr int kArpChannel = 6; // two, taking turns, so every bell rings out instead of being cut
constexpr int kLeadChannel = 8;
constexpr int kEchoChannel = 9; // the lead again, later, softer and to the other side
// Melody notes fall on even rows, so an odd delay puts the echo between them: a note on row 0 is
// echoed on row 3.
constexpr int kEchoRows = 3;
// Panning of each channel (0 left, 128 centre, 255 right), set at the top of every pattern.
constexpr std::array<uint8_t, kChannels> kPanning{0x80, 0xA0, 0x80, 0x50, 0x80, 0xB0, 0x60, 0xA0, 0x78, 0xB8};
constexpr int kRowsPerBar = 16;
constexpr int kBars = 4;

// Instrument numbers in the module, 1-based as the pattern cells name them.
constexpr uint8_t kKick = 1;
constexpr uint8_t kSnare = 2;
constexpr uint8_t kHat = 3;
constexpr uint8_t kBass = 4;
constexpr uint8_t kPad = 5;
constexpr uint8_t kArp = 6;
constexpr uint8_t kLead = 7;

// Channel balance, volume column 0..64.
constexpr int kKickVolume = 60;
constexpr int kSnareVolume = 44;
constexpr int kHatVolume = 16;
constexpr int kHatAccentVolume = 26;
constexpr int kBassVolume = 44;
constexpr int kPadVolume = 18;
constexpr int kArpVolume = 24;
constexpr int kLeadVolume = 38;
constexpr int kEchoVolume = 14;

// The pad's voices stay around middle C; the arpeggio an octave above.
constexpr int kPadLowest = 53;
constexpr int kPadHighest = 67;
constexpr int kArpBase = 72;

// Per bar, one character a row. Drums: k kick, s snare; hats: h closed, H accented. Bass: R
// root, 5 fifth, o the octave above.
struct TDrumBar {
    // Both strings must hold at least 16 characters, because WriteDrums indexes them by row
    // without checking their length.
    std::string_view kick;
    std::string_view hats;
};
constexpr TDrumBar kFullBar{"k...s...k.k.s...", "h.H.h.H.h.H.h.H."};
constexpr TDrumBar kFullFill{"k...s...k.s.s.ss", "h.H.h.H.h.H.h..."};
constexpr TDrumBar kLightBar{"k.......k.......", "..h...h...h...h."};
constexpr std::string_view kCalmBass = "R.......5.......";
constexpr std::string_view kDriveBass = "R..R..R.R..R5.o.";

// Volume commands in the XM volume column start at 0x10, while a plain 0 means an empty column.
// Volume 0 therefore becomes 0x10 and stays distinct from no volume; 44 becomes 0x3C and 64
// becomes 0x50.
uint8_t Volume(int v)
{
    return static_cast<uint8_t>(0x10 + std::clamp(v, 0, 64));
}

// Sets the note, instrument and volume but leaves the effect alone, so the panning command on row
// 0 survives. A later call for the same cell replaces the earlier note.
void Play(TXmPattern& p, int row, int channel, int midi, uint8_t instrument, int volume)
{
    TXmCell& c = p.At(row, channel);
    c.note = XmNote(midi);
    c.instrument = instrument;
    c.volume = Volume(volume);
}

// Writes a key-off with no instrument and no volume, which lets the instrument's envelope and
// fadeout end the note. The cell's effect is kept, as the panning on row 0 needs.
void Release(TXmPattern& p, int row, int channel)
{
    TXmCell& c = p.At(row, channel);
    c.note = kKeyOff;
    c.instrument = 0;
    c.volume = 0;
}

// Splits at runs of spaces, so the double spaces between bars add no empty tokens. The results are
// views into the given text, which must outlive them.
std::vector<std::string_view> Tokens(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

struct TSpelling {
    int natural = 0;    // pitch class of the letter
    int accidental = 0; // -1 flat, +1 sharp
    size_t used = 0;    // characters taken
};

// Reads a capital letter and an optional accidental, and leaves the rest of the text to the caller
// through the count of characters used. Shared by chord and note parsing.
std::optional<TSpelling> Spell(std::string_view text)
{
    // A letter's position here is its pitch class: C is 0, G is 7 and B is 11. The dots fill the
    // places of the black keys, which is why a dot in the input has to be turned away before the
    // search.
    static constexpr std::string_view kLetters = "C.D.EF.G.A.B";
    if (text.empty() || text[0] == '.') return std::nullopt;
    const size_t letter = kLetters.find(text[0]);
    if (letter == std::string_view::npos) return std::nullopt;
    TSpelling s{static_cast<int>(letter), 0, 1};
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        s.accidental = text[1] == '#' ? 1 : -1;
        s.used = 2;
    }
    return s;
}

// Close voicings of the chord's pad tones inside the pad's range, and the one that moves the
// voices least from the previous chord (the lowest-centred one for the first chord).
std::vector<int> VoiceChord(const TChord& chord, const std::vector<int>& previous)
{
    // A copy, since dropping the root must not change the caller's chord. E7 with intervals 0, 4,
    // 7, 10 keeps 4, 7, 10.
    std::vector<int> tones = chord.intervals;
    // Four-note chords leave the root to the bass.
    if (tones.size() > static_cast<size_t>(kPadVoices)) tones.erase(tones.begin());
    std::vector<int> best;
    int bestCost = INT_MAX;
    // Tries each rotation of the tones from each starting note in the range. After a C chord on 60
    // 64 67, a G chord could be 55 59 62 at cost 15, 62 67 71 at cost 9, or 59 62 67 at cost 1 + 2
    // + 0 = 3, which wins.
    for (size_t inversion = 0; inversion < tones.size(); ++inversion) {
        for (int base = kPadLowest; base <= kPadHighest; ++base) {
            std::vector<int> voicing;
            int last = base - 1;
            for (size_t i = 0; i < tones.size(); ++i) {
                const int pc = (chord.root + tones[(inversion + i) % tones.size()]) % 12;
                // Each voice takes the nearest note of its pitch class above the voice before it,
                // which keeps the voicing close and strictly rising.
                int note = last + 1;
                while ((note % 12 + 12) % 12 != pc) ++note;
                voicing.push_back(note);
                last = note;
            }
            // A voicing that does not begin exactly on base is skipped, because the same notes
            // come up again when base reaches their lowest one.
            if (voicing.front() != base || voicing.back() > kPadHighest + 12) continue;
            int cost = 0;
            // Voices are compared one to one, so both chords need the same number of them. With no
            // previous chord the cost is the distance of the lowest voice from middle C, and a C
            // chord starts on 60 64 67.
            if (previous.size() == voicing.size()) {
                for (size_t i = 0; i < voicing.size(); ++i) cost += std::abs(voicing[i] - previous[i]);
            } else {
                cost = std::abs(voicing.front() - 60);
            }
            // The strict comparison keeps the first of equal candidates, so the result depends on
            // the search order and is repeatable.
            if (cost < bestCost) {
                bestCost = cost;
                best = voicing;
            }
        }
    }
    return best;
}

// Roots 0 to 8 give notes 36 to 44, while 9 to 11 drop an octave to 33 to 35. For Am the root is
// 45 - 12 = 33, the fifth 40 and the octave 45. The fifth is 7 semitones whatever the chord's
// quality.
int BassNote(const TChord& chord, char step)
{
    int note = 36 + chord.root; // C2 up to B2, folded below F2 so the line sits low
    if (note > 44) note -= 12;
    if (step == '5') note += 7;
    if (step == 'o') note += 12;
    return note;
}

// Drums are played at note 60, the pitch their samples are tuned for. Kick and snare share a
// channel, so a row can hold one or the other and a new hit cuts the last.
void WriteDrums(TXmPattern& p, int bar, const TDrumBar& pattern)
{
    const int row0 = bar * kRowsPerBar;
    for (int r = 0; r < kRowsPerBar; ++r) {
        const char k = pattern.kick[static_cast<size_t>(r)];
        if (k == 'k') Play(p, row0 + r, kDrumChannel, 60, kKick, kKickVolume);
        if (k == 's') Play(p, row0 + r, kDrumChannel, 60, kSnare, kSnareVolume);
        const char h = pattern.hats[static_cast<size_t>(r)];
        if (h == 'h' || h == 'H') Play(p, row0 + r, kHatChannel, 60, kHat, h == 'H' ? kHatAccentVolume : kHatVolume);
    }
}

// Builds one pattern. padVoicing is both input and output: it holds the last chord's voices from
// earlier sections and is updated only in sections that have a pad.
TXmPattern ComposeSection(const TSection& s, std::vector<int>& padVoicing)
{
    TXmPattern p(kRowsPerBar * kBars, kChannels);
    constexpr uint8_t kSetPanning = 0x08;
    for (int c = 0; c < kChannels; ++c) {
        p.At(0, c).effect = kSetPanning;
        p.At(0, c).param = kPanning[static_cast<size_t>(c)];
    }
    // Notes keep sounding across a pattern change, so a part that is absent here must be released
    // on the first row or it would hang over from the previous section.
    if (!s.pad) {
        for (int v = 0; v < kPadVoices; ++v) Release(p, 0, kPadChannel + v);
    }
    if (s.bass == BassLine::None) Release(p, 0, kBassChannel);
    if (s.melody.empty()) {
        Release(p, 0, kLeadChannel);
        Release(p, 0, kEchoChannel);
    }

    for (int bar = 0; bar < kBars; ++bar) {
        const int row0 = bar * kRowsPerBar;
        const auto chord = ParseChord(s.chords[static_cast<size_t>(bar)]);
        if (s.drums == Drums::Full) WriteDrums(p, bar, bar == kBars - 1 ? kFullFill : kFullBar);
        if (s.drums == Drums::Light) WriteDrums(p, bar, kLightBar);
        // The drums are already written at this point, so a bar whose chord does not parse keeps
        // its beat and gets no bass, pad or arpeggio.
        if (!chord) continue;
        if (s.bass != BassLine::None) {
            const std::string_view line = s.bass == BassLine::Calm ? kCalmBass : kDriveBass;
            for (int r = 0; r < kRowsPerBar; ++r) {
                const char step = line[static_cast<size_t>(r)];
                if (step != '.') Play(p, row0 + r, kBassChannel, BassNote(*chord, step), kBass, kBassVolume);
            }
        }
        if (s.pad) {
            padVoicing = VoiceChord(*chord, padVoicing);
            for (size_t v = 0; v < padVoicing.size() && v < static_cast<size_t>(kPadVoices); ++v) {
                Play(p, row0, kPadChannel + static_cast<int>(v), padVoicing[v], kPad, kPadVolume);
            }
        }
        if (s.arpeggio) {
            // Up and down the chord from the octave above the pad, one tone per eighth.
            std::vector<int> tones;
            // Tones are folded into the octave from 72 to 83 and then sorted, so the figure starts
            // on the lowest tone, which need not be the root. Am gives 81, 72, 76, sorted to 72,
            // 76, 81, with 84 added on top.
            for (const int interval : chord->intervals) {
                int note = kArpBase + (chord->root + interval) % 12;
                if (note < kArpBase) note += 12;
                tones.push_back(note);
            }
            std::sort(tones.begin(), tones.end());
            tones.push_back(tones.front() + 12);
            // The way down leaves out the top and the bottom, so neither is struck twice when the
            // walk turns or repeats. Four tones give 0 1 2 3 2 1, and eight steps of Am play 72 76
            // 81 84 81 76 72 76.
            std::vector<size_t> walk;
            for (size_t i = 0; i < tones.size(); ++i) walk.push_back(i);
            // Stopping at index 1 also keeps the unsigned counter from wrapping below zero.
            for (size_t i = tones.size() - 2; i >= 1; --i) walk.push_back(i);
            // Steps fall on even rows and alternate between two channels, so a bell has four rows
            // to ring before its channel is reused.
            for (int step = 0; step < kRowsPerBar / 2; ++step) {
                Play(p, row0 + 2 * step, kArpChannel + step % 2, tones[walk[static_cast<size_t>(step) % walk.size()]],
                     kArp, kArpVolume);
            }
        }
    }
    const std::vector<std::string_view> melody = Tokens(s.melody);
    // Token i lands on row 2i, so the 32nd is on row 62 and further tokens are ignored. A dot
    // matches neither branch and leaves the cell empty, which holds the note.
    for (size_t i = 0; i < melody.size() && i < static_cast<size_t>(kBars * kRowsPerBar / 2); ++i) {
        const int row = static_cast<int>(i) * 2;
        const int echoRow = row + kEchoRows;
        // An echo that would pass the end of the pattern is dropped, not carried into the next
        // one: row 60 still echoes on row 63, row 62 does not.
        const bool echo = echoRow < p.rows;
        if (melody[i] == "-") {
            Release(p, row, kLeadChannel);
            if (echo) Release(p, echoRow, kEchoChannel);
        } else if (const auto note = ParseNote(melody[i])) {
            Play(p, row, kLeadChannel, *note, kLead, kLeadVolume);
            if (echo) Play(p, echoRow, kEchoChannel, *note, kLead, kEchoVolume);
        }
    }
    return p;
}

// The list is built once, on the first call, and lives until the program ends. Numbers in an order
// list are indices into that song's sections; restart 1 makes the loop skip the intro at position
// 0.
const std::vector<TSong>& Songs()
{
    static const std::vector<TSong> songs{
        TSong{
            .name = "Glintmarsh Morning",
            .file = "game1.xm",
            .resource = "music_game1",
            .bpm = 124,
            .arpeggio = InstrumentKind::Bell,
            .sections =
                {
                    TSection{{"C", "G", "Am", "F"}, "", Drums::Light, BassLine::None, true, true},
                    TSection{{"C", "G", "Am", "F"},
                            "G4 . C5 . E5 . D5 C5  D5 . . . B4 . G4 .  A4 . C5 . E5 . D5 C5  C5 . A4 . F4 . . -",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"F", "G", "Em", "Am"},
                            "A4 . C5 . F5 . E5 C5  D5 . . B4 G4 . B4 D5  E5 . G5 . B5 . A5 G5  A5 . . . E5 . C5 .",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"F", "G", "C", "C"},
                            "A4 . C5 . F5 . A5 G5  G5 . F5 . D5 . B4 D5  C5 . E5 . G5 . E5 .  C5 . . . - . . .",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"Am", "F", "C", "G"},
                            "E5 . . . A4 . C5 .  C5 . . . A4 . F4 .  E4 . G4 . C5 . E5 .  D5 . . . B4 . - .",
                            Drums::Light, BassLine::Calm, true, false},
                },
            .order = {0, 1, 2, 3, 1, 4, 2, 3},
            .restart = 1,
        },
        TSong{
            .name = "Glintmarsh Reeds",
            .file = "game2.xm",
            .resource = "music_game2",
            .bpm = 108,
            .arpeggio = InstrumentKind::Marimba,
            .sections =
                {
                    TSection{{"Am", "F", "C", "G"}, "", Drums::Light, BassLine::None, true, true},
                    TSection{{"Am", "F", "C", "G"},
                            "A4 . C5 E5 . . D5 C5  A4 . . . F4 . A4 C5  E5 . . G5 . E5 D5 C5  D5 . . . B4 . G4 .",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"Dm", "Am", "F", "E7"},
                            "F5 . E5 D5 . . A4 .  C5 . . E5 . . A4 .  A4 . C5 . F5 . E5 D5  E5 . . . G#4 . B4 D5",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"F", "G", "Em", "Am"}, "", Drums::Light, BassLine::Calm, true, true},
                },
            .order = {0, 1, 2, 1, 3, 2},
            .restart = 1,
        },
        TSong{
            .name = "Glintmarsh Meadow",
            .file = "game3.xm",
            .resource = "music_game3",
            .bpm = 132,
            .arpeggio = InstrumentKind::Bell,
            .sections =
                {
                    TSection{{"G", "D", "Em", "C"}, "", Drums::Light, BassLine::None, true, true},
                    TSection{{"G", "D", "Em", "C"},
                            "B4 . D5 . G5 . F#5 E5  F#5 . . . D5 . A4 .  G4 . B4 . E5 . D5 B4  C5 . E5 . G5 . - .",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"C", "D", "Bm", "Em"},
                            "E5 . G5 . C6 . B5 A5  A5 . F#5 . D5 . F#5 A5  B5 . . . F#5 . D5 .  E5 . . . B4 . E5 .",
                            Drums::Full, BassLine::Drive, true, true},
                    TSection{{"C", "D", "G", "G"},
                            "G5 . E5 . C5 . E5 G5  F#5 . A5 . D6 . C6 A5  B5 . . . G5 . D5 .  G5 . . . - . . .",
                            Drums::Full, BassLine::Calm, true, true},
                },
            .order = {0, 1, 2, 1, 3},
            .restart = 1,
        },
    };
    return songs;
}

} // namespace

// The span stays valid after the call because it refers to the static list.
std::span<const TSong> AllSongs()
{
    return Songs();
}

// Whatever follows the root must match a known quality exactly. "F#m" has root 5 + 1 = 6 and
// quality "m".
std::optional<TChord> ParseChord(std::string_view text)
{
    const auto spelling = Spell(text);
    if (!spelling) return std::nullopt;
    const std::string_view quality = text.substr(spelling->used);
    TChord c;
    // Adding 12 keeps the remainder from going negative: "Cb" is 0 - 1 + 12 = 11.
    c.root = (spelling->natural + spelling->accidental + 12) % 12;
    if (quality.empty()) c.intervals = {0, 4, 7};
    else if (quality == "m") c.intervals = {0, 3, 7};
    else if (quality == "7") c.intervals = {0, 4, 7, 10};
    else if (quality == "m7") c.intervals = {0, 3, 7, 10};
    else if (quality == "maj7") c.intervals = {0, 4, 7, 11};
    else if (quality == "sus2") c.intervals = {0, 2, 7};
    else if (quality == "sus4") c.intervals = {0, 5, 7};
    else return std::nullopt;
    return c;
}

// A token needs an octave from 0 to 8 after its letter, so "C" alone, "." and "-" give nothing.
// "F#4" is 12 * 5 + 5 + 1 = 66.
std::optional<int> ParseNote(std::string_view text)
{
    const auto spelling = Spell(text);
    if (!spelling || spelling->used >= text.size()) return std::nullopt;
    const auto octave = ParseInteger(text.substr(spelling->used));
    if (!octave || *octave < 0 || *octave > 8) return std::nullopt;
    // The octave belongs to the letter, so "B#4" is C5 and "Cb4" is B3.
    return 12 * (*octave + 1) + spelling->natural + spelling->accidental;
}

// Builds the patterns first and the instruments second. The gain changes sample data alone; the
// volumes in the cells stay as they are, so the balance between channels holds.
TXmModule ComposeSong(const TSong& song, double gain)
{
    TXmModule m;
    m.name = std::string(song.name);
    m.channels = kChannels;
    // Six ticks a row make a row a sixteenth at the given tempo. A tick lasts 2.5 / bpm seconds,
    // so at 120 a row takes 6 * 2.5 / 120 = 0.125 s.
    m.speed = 6;
    m.bpm = song.bpm;
    m.order = song.order;
    m.restart = song.restart;
    std::vector<int> padVoicing;
    // Sections are composed in order of first play, so the pad's voice leading follows the
    // song as it is heard.
    std::vector<std::optional<TXmPattern>> patterns(song.sections.size());
    // A section that the order repeats is composed on its first appearance only, and later
    // appearances reuse that pattern.
    for (const uint8_t index : song.order) {
        if (index < patterns.size() && !patterns[index]) patterns[index] = ComposeSection(song.sections[index], padVoicing);
    }
    // Sections the order does not name are still composed here, so that pattern numbers equal
    // section indices and the order list needs no translation.
    for (size_t i = 0; i < patterns.size(); ++i) {
        m.patterns.push_back(patterns[i] ? std::move(*patterns[i]) : ComposeSection(song.sections[i], padVoicing));
    }
    // The sequence must match kKick to kLead, counted from 1. The song's own arpeggio instrument
    // takes slot 6.
    for (const InstrumentKind kind : {InstrumentKind::Kick, InstrumentKind::Snare, InstrumentKind::Hat,
                                      InstrumentKind::Bass, InstrumentKind::Pad, song.arpeggio, InstrumentKind::Lead}) {
        TXmInstrument inst = MakeInstrument(kind, song.bpm);
        // A gain above 1 can push a value past 16 bits, so it is clamped before the cast: 30000 at
        // gain 1.2 becomes 32767 instead of wrapping.
        for (int16_t& v : inst.sample.data) v = static_cast<int16_t>(std::clamp(RoundHalfEven(v * gain), -32768, 32767));
        m.instruments.push_back(std::move(inst));
    }
    return m;
}

} // namespace glint::music
