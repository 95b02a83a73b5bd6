// Loads a module with libopenmpt, the library the game plays modules with, and renders it
// offline: the generator's own check of what it wrote, and the tests' view of the music.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glint::music {

struct TModuleRender {
    std::string type;       // libopenmpt's name for the format, e.g. "xm"
    double duration = 0.0;  // s, one pass through the order list
    int channels = 0;
    int patterns = 0;
    int orders = 0;
    int instruments = 0;
    std::vector<std::string> messages; // what libopenmpt reported while loading and playing
    std::vector<float> left;
    std::vector<float> right;
};

// Renders at most `seconds` (stopping earlier where the song ends after `repeats` extra
// passes). Nothing when libopenmpt does not take the bytes.
[[nodiscard]] std::optional<TModuleRender> RenderModule(const std::vector<uint8_t>& bytes, int sampleRate,
                                                       double seconds, int repeats = 0);

} // namespace glint::music
