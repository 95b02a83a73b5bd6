// Each visual widget family keeps the dirty-region invariant: after every frame of a seeded
// random scene, redrawing only the reported dirty region gives the full redraw's pixels.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "visual_fixture.h"
#include "visual_scenes.h"

namespace glint::test {
namespace {

// Over a few hundred seeds; the scenes must redraw something, or the comparison proves nothing.
void ExpectDirtyRedrawsMatch(const std::vector<TSceneKind>& family, const TDirtyCheckOptions& options = {})
{
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    kinds.insert(kinds.end(), family.begin(), family.end());
    int frames = 0;
    int dirtyFrames = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const TDirtyCheckResult result = CheckDirtyRegions(kinds, seed, options);
        ASSERT_EQ(result.failure, "") << "seed " << seed;
        frames += result.frames;
        dirtyFrames += result.dirtyFrames;
    }
    EXPECT_GT(dirtyFrames, frames / 2);
}

TEST(VisualDirtyTest, SurfaceAndMotionWidgets)
{
    EnsureVisualClasses();
    LogCapture quiet; // snapshots of groups that grew past the limits say so
    ExpectDirtyRedrawsMatch(SurfaceSceneKinds());
}

TEST(VisualDirtyTest, ImageAnimationBlinkSequenceAndSoundWidgets)
{
    EnsureVisualClasses();
    Ref<TEngine> engine = Create<TEngine>();
    MakeSceneResources(*engine);
    TDirtyCheckOptions options;
    options.engine = engine.Get();
    ExpectDirtyRedrawsMatch(ImageSceneKinds(), options);
}

TEST(VisualDirtyTest, TextWidgets)
{
    EnsureVisualClasses();
    Ref<TEngine> engine = Create<TEngine>();
    MakeSceneResources(*engine);
    TDirtyCheckOptions options;
    options.engine = engine.Get();
    ExpectDirtyRedrawsMatch(TextSceneKinds(), options);
}

} // namespace
} // namespace glint::test
