// The invariant every widget keeps: after each frame, redrawing only the dirty region the tree
// reported gives the same back buffer, pixel for pixel, as a full redraw. The checker builds a
// random scene from a seed (a tree of visual groups, some of them caching, and leaves of the
// given kinds), changes it frame after frame (moves, hides and shows, z changes, removals,
// additions, opacity, and each kind's own changes) and compares the two buffers after every
// frame.
//
// A widget family checks its widgets by adding its kinds to the core ones:
//
//     std::vector<TSceneKind> kinds = CoreSceneKinds();
//     kinds.push_back({"image", MakeRandomImage, ChangeImage});
//     const TDirtyCheckResult result = CheckDirtyRegionsOverSeeds(kinds, 200);
//     EXPECT_EQ(result.failure, "");
//
// A kind's make builds a visible widget (transparentlevel set) that fits the scene; its change,
// when given, alters the widget the way the family's own code does at run time and reports it
// as that code must (need-redraw, geometry-changed). A kind that also changes by itself as the
// scene runs (an animation, a turning rotation) says so with animates. Kinds that draw random
// numbers from the program's generator replay when the caller seeds it (Randomize) before each
// scene (CheckDirtyRegionsOverSeeds does).
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "widgets/core/widget.h"

namespace glint::test {

using TSceneRandom = std::mt19937;

// The random draws scene kinds are made of: a whole number in [low, high]; true with a chance
// in percent; quarter steps in [low, high], so that rounding meets halves (and their even
// neighbours) often; a colour, opaque half of the time.
int SceneUniform(TSceneRandom& random, int low, int high);
bool SceneChance(TSceneRandom& random, int percent);
double SceneQuarters(TSceneRandom& random, int low, int high);
uint32_t SceneColour(TSceneRandom& random);

struct TSceneKind {
    std::string name;
    std::function<Ref<IWidget>(TSceneRandom& random)> make;
    std::function<void(IWidget& widget, TSceneRandom& random)> change; // may be empty
    // The widget changes itself (or a neighbour) as it advances: the caching groups around it
    // are invalidated every frame, as the code that starts such widgets must do.
    bool animates = false;
};

// Boxes of one colour and small pictures with partial alpha, in every blend mode, and boxes
// inside behaviour widgets.
std::vector<TSceneKind> CoreSceneKinds();

struct TDirtyCheckOptions {
    int width = 96;
    int height = 72;
    int frames = 24;
    int startWidgets = 24;   // leaves and groups made at the start
    int changesPerFrame = 3;
    // Resources and snapshots come from this engine (not owned); the screen's own when nothing.
    IEngine* engine = nullptr;
};

struct TDirtyCheckResult {
    std::string failure;          // empty when every frame matched
    int frames = 0;               // frames run
    int dirtyFrames = 0;          // frames that reported something
    int64_t dirtyPixels = 0;      // pixels of the dirty regions, summed over the frames
};

TDirtyCheckResult CheckDirtyRegions(const std::vector<TSceneKind>& kinds, uint32_t seed,
                                    const TDirtyCheckOptions& options = {});

// The seeds 1 to seeds in turn, the program's generator seeded alike before each scene, up to
// the first failure (which names its seed); the frames and dirty frames summed.
TDirtyCheckResult CheckDirtyRegionsOverSeeds(const std::vector<TSceneKind>& kinds, uint32_t seeds,
                                             const TDirtyCheckOptions& options = {});

} // namespace glint::test
