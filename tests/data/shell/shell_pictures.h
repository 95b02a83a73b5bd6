// The program folder's pictures decoded as the engine decodes them, the comparisons of a frame
// with them that the shell's tests make, and the player's enciphered files read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"

namespace glint::test {

// A PNG or JPEG file decoded by the engine's own decoders; nothing (and a test failure) when it
// does not decode.
Ref<TSurface> DecodePicture(const std::filesystem::path& file);

// How far a channel of a drawn pixel may lie from the picture's.
inline constexpr int kBlendRounding = 1;

// How many of the picture's opaque pixels in the source rectangle differ from the frame at
// (x, y) + their place in the rectangle by more than the blend's rounding; the alpha byte is
// not compared.
struct TPictureCheck {
    int compared = 0;
    int differing = 0;
};
TPictureCheck CompareOpaque(const ISurface& frame, int32_t x, int32_t y, const ISurface& picture, const TRect& source);

// A player's file deciphered with its key and parsed; nothing (and a test failure) when it is
// missing or does not parse.
Ref<IHierStorage> ReadPlayerFile(const std::filesystem::path& file, std::string_view key);

} // namespace glint::test
