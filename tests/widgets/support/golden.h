// Golden pictures: small PNG files in a widget test suite's golden folder, compared pixel for
// pixel, all four bytes. They change only on request: with GLINT_UPDATE_GOLDEN=1 in the
// environment (the build's update_widget_goldens target) the comparison writes the picture
// instead. A suite names its folder with glint_widget_goldens (tests/CMakeLists.txt), which
// defines GLINT_GOLDEN_DIR for its sources.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "engine/surface/surface.h"

namespace glint::test {

// At most 128 x 128 pixels; the file is folder/name.png.
::testing::AssertionResult MatchesGoldenIn(std::string_view folder, ISurface& picture, std::string_view name);

#ifdef GLINT_GOLDEN_DIR
// In the suite's own folder.
inline ::testing::AssertionResult MatchesGolden(ISurface& picture, std::string_view name)
{
    return MatchesGoldenIn(GLINT_GOLDEN_DIR, picture, name);
}
#endif

} // namespace glint::test
