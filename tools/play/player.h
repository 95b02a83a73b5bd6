// Plays a parsed script against the program on the headless platform: the program's own
// module list, the real engine with a headless window and a mixer without output, the
// program folder and the player's folder the caller names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/play/play_script.h"

namespace glint::play {

struct TPlayOptions {
    std::filesystem::path game; // the program folder
    std::filesystem::path user; // the player's folder itself
    std::optional<uint32_t> seed;
};

// Exit statuses.
inline constexpr int kPlayed = 0;
inline constexpr int kEngineDidNotStart = 1;
inline constexpr int kUsage = 2;
inline constexpr int kCannotWrite = 3;

// Messages go to stderr, each prefixed "glintmarsh-play: ".
int Play(const TPlayOptions& options, const std::vector<TAction>& actions);

} // namespace glint::play
