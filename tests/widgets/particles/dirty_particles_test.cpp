// Redrawing only the reported dirty region gives the same back buffer as a full redraw, over
// seeded random scenes in which particle systems emit, move and die among the core's widgets.
#include <gtest/gtest.h>

#include "engine/foundation/random.h"
#include "widgets/core/core_fixture.h"
#include "widgets/support/dirty_checker.h"
#include "widgets/support/particle_kinds.h"

namespace glint::test {
namespace {

TEST(DirtyParticlesTest, DirtyRedrawEqualsFullRedrawWithParticleSystems)
{
    EnsureWidgetClasses();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    for (TSceneKind& kind : ParticleSceneKinds()) kinds.push_back(std::move(kind));
    int dirtyFrames = 0;
    int frames = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        Randomize(seed);
        const TDirtyCheckResult result = CheckDirtyRegions(kinds, seed);
        ASSERT_EQ(result.failure, "") << "seed " << seed;
        frames += result.frames;
        dirtyFrames += result.dirtyFrames;
    }
    EXPECT_GT(dirtyFrames, frames * 3 / 4) << "the particles change the picture in most frames";
}

} // namespace
} // namespace glint::test
