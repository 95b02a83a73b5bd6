// Each visual widget family keeps the dirty-region invariant: after every frame of a seeded
// random scene, redrawing only the reported dirty region gives the full redraw's pixels.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "visual_fixture.h"
#include "visual_scenes.h"

namespace glint::test {
namespace {

// Over a few hundred seeds, on an engine that holds the scene's pictures and fonts; the scenes
// must redraw something, or the comparison proves nothing.
void ExpectDirtyRedrawsMatch(const std::vector<TSceneKind>& family)
{
    EnsureVisualClasses();
    TLogCapture quiet; // snapshots of groups that grew past the limits say so
    Ref<TEngine> engine = Create<TEngine>();
    MakeSceneResources(*engine);
    TDirtyCheckOptions options;
    options.engine = engine.Get();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    kinds.insert(kinds.end(), family.begin(), family.end());
    const TDirtyCheckResult result = CheckDirtyRegionsOverSeeds(kinds, 300, options);
    ASSERT_EQ(result.failure, "");
    EXPECT_GT(result.dirtyFrames, result.frames / 2);
}

TEST(VisualDirtyTest, SurfaceAndMotionWidgets) { ExpectDirtyRedrawsMatch(SurfaceSceneKinds()); }

TEST(VisualDirtyTest, ImageAnimationBlinkSequenceAndSoundWidgets) { ExpectDirtyRedrawsMatch(ImageSceneKinds()); }

TEST(VisualDirtyTest, TextWidgets) { ExpectDirtyRedrawsMatch(TextSceneKinds()); }

} // namespace
} // namespace glint::test
