// The transform widgets as kinds of the dirty-region checker: each made around a small box or
// picture, and changed the way run-time code changes them (zooms, centres, angles, smoothing,
// the sampling step, the child's colour, size and picture). The timed rotation turns by
// itself while the scene runs.
#pragma once

#include <vector>

#include "widgets/support/dirty_checker.h"

namespace glint::test {

std::vector<TSceneKind> TransformSceneKinds();

// A small box or picture, as the transform kinds wrap; and a change of it that it reports.
Ref<IWidget> MakeTransformChild(TSceneRandom& random);
void ChangeTransformChild(IWidget& child, TSceneRandom& random);

} // namespace glint::test
