// Small exact reference pictures for the tests where a picture is the behaviour. A golden is a
// text file under tests/widgets/goldens/: "golden WIDTH HEIGHT", then one line per row of
// 0xAARRGGBB pixels in hexadecimal. Goldens are written only on request: run the test with
// GLINT_UPDATE_GOLDENS=1 in the environment and the files are written instead of compared.
#pragma once

#include <string>
#include <string_view>

namespace glint {
class ISurface;
}

namespace glint::test {

// Pictures larger than this per side are refused: goldens stay small enough to read.
inline constexpr int kMaxGoldenSide = 128;

// "" when the surface equals the golden of that name (a file name without folder), else what
// differs: the size, the first differing pixel, or a missing file.
std::string CompareWithGolden(ISurface& surface, std::string_view name);

} // namespace glint::test
