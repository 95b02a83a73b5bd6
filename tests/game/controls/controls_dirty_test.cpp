// The controls in the dirty-region checker's random scenes, changed the way their own code
// changes them at run time.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "game/controls/button_control.h"
#include "game/controls/check_box_control.h"
#include "game/controls/label_control.h"
#include "widgets/support/dirty_checker.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

int Uniform(TSceneRandom& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

uint32_t RandomColour(TSceneRandom& random)
{
    return (Uniform(random, 0, 1) ? 0xFF000000u : 0x80000000u) | static_cast<uint32_t>(Uniform(random, 0, 0xFFFFFF));
}

// A control of the type with one box per image name, each inside the control's rectangle.
template <class C>
Ref<C> MakeControl(TSceneRandom& random, std::initializer_list<const char*> images, bool shown)
{
    EnsureControlClasses();
    Ref<C> control = Create<C>();
    const int32_t width = Uniform(random, 4, 24);
    const int32_t height = Uniform(random, 4, 20);
    std::string xml = "<widget visible=\"yes\" transparentlevel=\"255\" mousestop=\"yes\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\"" + (Uniform(random, 0, 3) ? " enabled=\"yes\"" : "") +
                      "><widgets>";
    for (const char* image : images) {
        const int32_t w = Uniform(random, 1, width);
        const int32_t h = Uniform(random, 1, height);
        xml += std::string("<widget type=\"scene_sprite\" transparentlevel=\"255\" name=\"") + image + "\" width=\"" +
               std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" anchor_left=\"" +
               std::to_string(Uniform(random, 0, width - w)) + "\" anchor_top=\"" +
               std::to_string(Uniform(random, 0, height - h)) + "\" color=\"" +
               std::to_string(static_cast<int32_t>(RandomColour(random))) + "\"" + (shown ? " visible=\"yes\"" : "") +
               "/>";
    }
    control->LoadFromStorage(ParseStorage(xml + "</widgets></widget>").Get());
    return control;
}

std::vector<TSceneKind> ControlKinds()
{
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    kinds.push_back({"button",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         return MakeControl<TButtonControl>(random, {"image_normal", "image_selected", "image_disabled"},
                                                            false);
                     },
                     [](IWidget& widget, TSceneRandom&) { widget.SetEnabled(!widget.GetEnabled()); }});
    kinds.push_back({"label",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         return MakeControl<TLabelControl>(random, {"image_normal", "image_selected"}, true);
                     },
                     [](IWidget& widget, TSceneRandom&) { widget.SetEnabled(!widget.GetEnabled()); }});
    kinds.push_back({"check box",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         return MakeControl<TCheckBoxControl>(random,
                                                              {"image_check_normal", "image_check_selected",
                                                               "image_check_disabled", "image_uncheck_normal",
                                                               "image_uncheck_selected", "image_uncheck_disabled"},
                                                              false);
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         if (Uniform(random, 0, 1)) widget.SetEnabled(!widget.GetEnabled());
                         else widget.SetProperty("CheckBoxState", TVariant(!widget.GetProperty("CheckBoxState").Bool()));
                     }});
    return kinds;
}

TEST(ControlsDirtyRegionTest, RedrawingTheDirtyRegionMatchesAFullRedraw)
{
    const std::vector<TSceneKind> kinds = ControlKinds();
    for (uint32_t seed = 1; seed <= 300; ++seed) EXPECT_EQ(CheckDirtyRegions(kinds, seed).failure, "") << "seed " << seed;
}

} // namespace
} // namespace glint::test
