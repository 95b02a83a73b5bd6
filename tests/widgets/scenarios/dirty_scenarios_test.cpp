// Redrawing only the reported dirty region gives the same back buffer as a full redraw, over
// seeded random scenes in which scenarios fade and move their children and neighbours, take new
// targets and end among the core's widgets and the particle systems.
#include <gtest/gtest.h>

#include "widgets/core/core_fixture.h"
#include "widgets/support/particle_kinds.h"

namespace glint::test {
namespace {

TEST(DirtyScenariosTest, DirtyRedrawEqualsFullRedrawWithScenarios)
{
    EnsureWidgetClasses();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    for (int twice = 0; twice < 2; ++twice) // scenarios twice as often as the others
        for (TSceneKind& kind : ScenarioSceneKinds()) kinds.push_back(std::move(kind));
    for (TSceneKind& kind : ParticleSceneKinds()) kinds.push_back(std::move(kind));
    const TDirtyCheckResult checks = CheckDirtyRegionsOverSeeds(kinds, 300);
    EXPECT_EQ(checks.failure, "");
    EXPECT_GT(checks.dirtyFrames, checks.frames / 2);
}

} // namespace
} // namespace glint::test
