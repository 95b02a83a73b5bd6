// Golden pictures: small PNG files under tests/widgets/visual/golden, compared pixel for pixel,
// all four bytes. They change only on request: with GLINT_UPDATE_GOLDEN=1 in the environment
// (the build's update_widget_goldens target) the comparison writes the picture instead.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "engine/surface/surface.h"

namespace glint::test {

// At most 128 x 128 pixels.
::testing::AssertionResult MatchesGolden(ISurface& picture, std::string_view name);

} // namespace glint::test
