// The transform widgets as kinds of the dirty-region checker: each made around a small box or
// picture, and changed the way run-time code changes them (zooms, centres, angles, smoothing,
// the sampling step, outlines, sectors, shifts, masks, the child's colour, size, picture and
// visibility). The timed rotation turns, and a bound function swings a zoom, while the scene
// runs.
#pragma once

#include <vector>

#include "widgets/support/dirty_checker.h"

namespace glint::test {

std::vector<TSceneKind> TransformSceneKinds();

// The masked, contour, cut sector and scroll area widgets. The masked widgets use the mask
// pictures "mask_a" and "mask_b", which AddSceneMasks gives the checker's engine.
std::vector<TSceneKind> MaskSceneKinds();
void AddSceneMasks(IEngine& engine);

// A small box or picture, as the transform kinds wrap; and a change of it that it reports.
Ref<IWidget> MakeTransformChild(TSceneRandom& random);
void ChangeTransformChild(IWidget& child, TSceneRandom& random);

} // namespace glint::test
