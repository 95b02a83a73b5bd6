// Effect widgets keep the dirty-region invariant: random scenes in which they are shown and
// hidden (their effects zooming and fading the snapshot while the scenes run, reversed midway
// when the visibility flips again) redraw over the reported region as a full redraw does.
#include <string>

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "engine/foundation/registry.h"
#include "widgets/core/core_fixture.h"
#include "engine/storage/hier_storage.h"
#include "widgets/effects/appearance_effect_widget.h"
#include "widgets/support/dirty_checker.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

// The left and top may be negative, so some boxes reach past the widget's own corner. The colour
// is forced opaque and then written as a signed number: 0xFF000000 becomes -16777216.
std::string Box(TSceneRandom& random, int index)
{
    return R"(<widget type="scene_sprite" name="box)" + std::to_string(index) + R"(" visible="yes" anchor_left=")" +
           std::to_string(SceneUniform(random, -4, 16)) + R"(" anchor_top=")" + std::to_string(SceneUniform(random, -4, 12)) +
           R"(" width=")" + std::to_string(SceneUniform(random, 1, 14)) + R"(" height=")" +
           std::to_string(SceneUniform(random, 1, 14)) + R"(" color=")" +
           std::to_string(static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(SceneUniform(random, 0, 0xFFFFFF)))) +
           R"("/>)";
}

// A show effect that zooms the snapshot up and a hide effect that fades it out, both bound to
// their clocks; random durations, some of them 0.
std::string Effects(TSceneRandom& random)
{
    // A 0 makes the effect end at its first advancing update; otherwise it lasts 30 to 400 ms.
    // Over that time the zoom runs from 0.25 through 1 at 150 ms to 2.25 at 400 ms, so the picture
    // can grow past the snapshot's own size. The fading level reaches 0 at 255 ms and goes below
    // it in longer effects.
    const auto duration = [&] { return std::to_string(SceneUniform(random, 0, 4) == 0 ? 0 : SceneUniform(random, 30, 400)); };
    return R"(<effects anchor_left=")" + std::to_string(SceneUniform(random, -3, 3)) +
           R"("><widgets><widget type="func_appearance_effect" name="show_effect" durationtime=")" + duration() +
           R"(" surfaceparamname="zoom/picture/surface"><function_widget type="function_eval" name="f"><paramspace>)"
           R"(<paramdefs><paramdef name="zoom" outname="zoom/zoom" col="0" row="0" static="yes"/>)"
           R"(<paramdef name="currenttime" col="1" row="0" static="yes"/></paramdefs></paramspace>)"
           R"(<expression>zoom := 0.25 + currenttime / 200</expression></function_widget>)"
           R"(<widgets><widget type="zoom_widget" name="zoom" visible="yes" smooth="yes"><widgets>)"
           R"(<widget type="surface_widget" name="picture" visible="yes"/></widgets></widget></widgets></widget>)"
           R"(<widget type="func_appearance_effect" name="hide_effect" durationtime=")" +
           duration() +
           R"(" surfaceparamname="picture/surface"><function_widget type="function_eval" name="f"><paramspace>)"
           R"(<paramdefs><paramdef name="level" outname="picture/transparentlevel" col="0" row="0" static="yes"/>)"
           R"(<paramdef name="currenttime" col="1" row="0" static="yes"/></paramdefs></paramspace>)"
           R"(<expression>level := 255 - currenttime</expression></function_widget>)"
           R"(<widgets><widget type="surface_widget" name="picture" visible="yes"/></widgets></widget>)"
           R"(</widgets></effects>)";
}

// At least one box is made, so "box0" exists for the changes made later. The widget starts
// visible, which means that the first flip of its visibility starts the hide effect.
Ref<IWidget> MakeEffectWidget(TSceneRandom& random)
{
    std::string xml = R"(<widget type="appearance_effect_widget" visible="yes"><widgets>)";
    const int boxes = SceneUniform(random, 1, 3);
    for (int i = 0; i < boxes; ++i) xml += Box(random, i);
    xml += "</widgets>" + Effects(random) + "</widget>";
    return Query<IWidget>(CreateTypedFromElement(ParseStorage(xml).Get()));
}

// Each call makes one kind of change. A flip can come while an effect is still running and turn it
// round; a box can change while the snapshot covers it, and must then be right once the children
// are drawn again.
void ChangeEffectWidget(IWidget& widget, TSceneRandom& random)
{
    if (SceneUniform(random, 0, 2) == 0) {
        widget.SetVisible(!widget.GetVisible());
        return;
    }
    if (Ref<IWidget> box = widget.FindWidget("box0")) {
        auto& sprite = dynamic_cast<TSceneSprite&>(*box);
        // Filling changes pixels in place, while moving the anchor affects both an old and a new
        // area. A step of 0 is possible and leaves the box where it was.
        if (SceneUniform(random, 0, 1)) sprite.Fill(0xFF000000u | static_cast<uint32_t>(SceneUniform(random, 0, 0xFFFFFF)));
        else sprite.SetAnchorLeft(sprite.GetAnchorLeft() + SceneUniform(random, -3, 3));
    }
}

// The classes are registered first because the scenes are built from type names in XML. The effect
// widget joins the core kinds, so its scenes also contain the other widgets.
TEST(EffectDirtyTest, DirtyRedrawEqualsFullRedrawWithEffectWidgets)
{
    EnsureWidgetClasses();
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    kinds.push_back({"appearance_effect_widget", MakeEffectWidget, ChangeEffectWidget, true});
    const TDirtyCheckResult result = CheckDirtyRegionsOverSeeds(kinds, 300);
    ASSERT_EQ(result.failure, "");
    // If nearly every frame were redrawn in full, the comparison would hold without testing
    // anything. More than half of the frames must therefore take the dirty path.
    EXPECT_GT(result.dirtyFrames, result.frames / 2);
}

} // namespace
} // namespace glint::test
