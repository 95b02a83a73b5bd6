// Redrawing only the reported dirty region gives the same back buffer as a full redraw, over
// seeded random scenes in which particle systems emit, move and die among the core's widgets.
#include <gtest/gtest.h>

#include "widgets/core/core_fixture.h"
#include "widgets/support/particle_kinds.h"

namespace glint::test {
namespace {

TEST(DirtyParticlesTest, DirtyRedrawEqualsFullRedrawWithParticleSystems)
{
    EnsureWidgetClasses();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    for (TSceneKind& kind : ParticleSceneKinds()) kinds.push_back(std::move(kind));
    const TDirtyCheckResult checks = CheckDirtyRegionsOverSeeds(kinds, 300);
    EXPECT_EQ(checks.failure, "");
    EXPECT_GT(checks.dirtyFrames, checks.frames * 3 / 4) << "the particles change the picture in most frames";
}

} // namespace
} // namespace glint::test
