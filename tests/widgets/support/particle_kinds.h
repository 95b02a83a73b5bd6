// The particle systems and scenarios as kinds of the dirty-region checker (dirty_checker.h):
// systems of every blend mode emitting around a point or from their template's picture, and
// fade and move scenarios that drive a child or a neighbour, retarget and die. Their random
// draws replay when the program's generator is seeded before each scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dirty_checker.h"

namespace glint::test {

std::vector<TSceneKind> ParticleSceneKinds();
std::vector<TSceneKind> ScenarioSceneKinds();

struct TSeededChecks {
    std::string failure; // of the first scene that failed, with its seed; empty when none did
    int frames = 0;
    int dirtyFrames = 0;
};

// CheckDirtyRegions over the seeds first..last, the program's generator seeded alike before
// each scene; it stops at the first failure.
TSeededChecks CheckSeededScenes(const std::vector<TSceneKind>& kinds, uint32_t first, uint32_t last);

} // namespace glint::test
