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

} // namespace glint::test
