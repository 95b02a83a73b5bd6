// The calm menu piece, rendered by the synthesiser rather than a module: a slow pad, a soft
// bass and sparse bells in a long reverb, made to loop without a seam (every tail that runs
// past the end, the reverb's included, is folded back onto the start).
#pragma once

#include <string_view>
#include <vector>

#include "tools/soundgen/synth.h"

namespace glint::music {

struct TCalmLoop {
    int bpm = 70;                        // four beats to the bar
    std::vector<std::string_view> chords; // one a bar
    double reverbWet = 0.35;
};

TCalmLoop MenuLoop();

struct TStereoSignal {
    synth::Signal left;
    synth::Signal right;
};

// Exactly the loop's length: bars * 4 beats, rounded to whole samples.
TStereoSignal RenderCalmLoop(const TCalmLoop& loop);

} // namespace glint::music
