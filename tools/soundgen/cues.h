// The game's sound cues: one synthesis recipe per cue, with the resource name the data uses,
// the file it is written to and how loud it may be.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/soundgen/audio_output.h"
#include "tools/soundgen/synth.h"

namespace glint::synth {

struct TCueInfo {
    std::string_view name;      // resource name, e.g. "sound_buttonclick"
    std::string_view file;      // file name in data/sounds
    AudioFormat format;
    double length;              // s, the whole cue
    double peakDb;              // peak of the finished cue, at most -3 dBFS
    int maxPlaybacks;           // simultaneous playbacks the resource list asks for (0 = one)
    // The raw mono render for the cue's length; the seed comes from the cue's name.
    Signal (*render)(double length, uint32_t seed);
};

std::span<const TCueInfo> AllCues();
const TCueInfo* FindCue(std::string_view name);

// The finished cue: rendered, cut to its length, faded in and out at the edges and scaled so
// that its peak is the cue's peak.
Signal RenderCue(const TCueInfo& cue);

} // namespace glint::synth
