// The particle systems and scenarios as kinds of the dirty-region checker (dirty_checker.h):
// systems of every blend mode emitting around a point or from their template's picture, and
// fade and move scenarios that drive a child or a neighbour, retarget and die. Their random
// draws replay when the program's generator is seeded before each scene, as
// CheckDirtyRegionsOverSeeds does.
#pragma once

#include <vector>

#include "dirty_checker.h"

namespace glint::test {

std::vector<TSceneKind> ParticleSceneKinds();
std::vector<TSceneKind> ScenarioSceneKinds();

} // namespace glint::test
