// The visual widget families as kinds of the dirty-region checker: each kind makes a random
// widget of the family and changes it the way its run-time code does. Families that draw
// resources find them in the engine that MakeSceneResources filled, which the check's options
// must name.
#pragma once

#include <vector>

#include "engine/core/engine_iface.h"
#include "widgets/support/dirty_checker.h"

namespace glint::test {

// Surface, linked-surface, replicator, rect, move and circular-motion widgets.
std::vector<TSceneKind> SurfaceSceneKinds();

// The pictures the resource families draw: "scene_picture" (24 x 20, partly transparent),
// "scene_sheet" (a 48 x 24 sheet of 6 x 6 cells) and the fonts "scene_font" (5 x 7 cells) and
// "scene_spaced" (glyphs of several sizes with spacing, some of them beyond their cells).
void MakeSceneResources(IEngine& engine);

// Image, animation, blink, sequence animation and sound widgets over the scene's pictures (or
// a name nothing answers).
std::vector<TSceneKind> ImageSceneKinds();

// Text widgets over the scene's fonts: texts that change, wrap, align and spill out of the box.
std::vector<TSceneKind> TextSceneKinds();

} // namespace glint::test
