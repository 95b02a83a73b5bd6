// The transform widgets keep the dirty-region invariant: random scenes of smooth moves, zooms,
// rotations and timed rotations (turning while the scenes run), and of masks, contours, cut
// sectors (one sweeping with its clock) and scroll areas, their children and their parameters
// changing, redraw over the reported region exactly as a full redraw does.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "transform_dirty_kinds.h"
#include "widgets/core/core_fixture.h"

namespace glint::test {
namespace {

TEST(TransformDirtyTest, DirtyRedrawEqualsFullRedrawWithTransformWidgets)
{
    EnsureWidgetClasses();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    for (TSceneKind& kind : TransformSceneKinds()) kinds.push_back(std::move(kind));
    const TDirtyCheckResult result = CheckDirtyRegionsOverSeeds(kinds, 300);
    ASSERT_EQ(result.failure, "");
    EXPECT_GT(result.dirtyFrames, result.frames / 2);
}

TEST(TransformDirtyTest, DirtyRedrawEqualsFullRedrawWithMasksContoursSectorsAndScrollAreas)
{
    EnsureWidgetClasses();
    Ref<TEngine> engine = Create<TEngine>();
    AddSceneMasks(*engine);
    TDirtyCheckOptions options;
    options.engine = engine.Get();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    for (TSceneKind& kind : MaskSceneKinds()) kinds.push_back(std::move(kind));
    const TDirtyCheckResult result = CheckDirtyRegionsOverSeeds(kinds, 300, options);
    ASSERT_EQ(result.failure, "");
    EXPECT_GT(result.dirtyFrames, result.frames / 2);
}

} // namespace
} // namespace glint::test
