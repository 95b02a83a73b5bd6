// Redrawing only the reported dirty region after each frame gives the same back buffer as a
// full redraw, over a few hundred seeded random scenes.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "widgets/support/dirty_checker.h"

namespace glint::test {
namespace {

TEST(DirtyInvariantTest, DirtyRedrawEqualsFullRedrawOverRandomScenes)
{
    EnsureWidgetClasses();
    const std::vector<TSceneKind> kinds = CoreSceneKinds();
    const TDirtyCheckResult result = CheckDirtyRegionsOverSeeds(kinds, 300);
    ASSERT_EQ(result.failure, "");
    // The scenes must change something, or the comparison proves nothing.
    EXPECT_GT(result.dirtyFrames, result.frames / 2);
}

TEST(DirtyInvariantTest, TheCheckerFindsAWidgetThatDoesNotReportItsChange)
{
    // A box that recolours itself without asking to be redrawn: only the full redraw shows it.
    class TSilentBox : public TSceneSprite {
    public:
        void Recolour(uint32_t colour)
        {
            Fill(colour);
            SetNeedRedraw(false);
        }
    };
    std::vector<TSceneKind> kinds = {
        {"silent",
         [](TSceneRandom&) -> Ref<IWidget> {
             Ref<TSilentBox> box = Create<TSilentBox>();
             box->TSingleWidget::SetWidth(30);
             box->TSingleWidget::SetHeight(30);
             box->Fill(0xFF000000u);
             box->SetVisible(true);
             box->SetTransparentLevel(255);
             return box;
         },
         [](IWidget& widget, TSceneRandom& random) {
             dynamic_cast<TSilentBox&>(widget).Recolour(0xFF000000u | static_cast<uint32_t>(random() & 0xFFFFFF));
         }},
    };
    int found = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed)
        if (!CheckDirtyRegions(kinds, seed).failure.empty()) ++found;
    EXPECT_GT(found, 0);
}

} // namespace
} // namespace glint::test
