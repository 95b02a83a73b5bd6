// The window icon, a small picture embedded in the program. The pixel data in
// sdl_window_icon.cpp is written by tools/icon (make_window_icon); do not edit it by hand.
#pragma once

#include <cstdint>

namespace glint {

inline constexpr int kWindowIconSize = 32; // pixels on a side
// kWindowIconSize x kWindowIconSize pixels, 0xAARRGGBB, rows top to bottom.
extern const std::uint32_t kWindowIconPixels[kWindowIconSize * kWindowIconSize];

} // namespace glint
