// The program's module list: every subsystem's start-up and end steps in dependency order,
// in one place, so that the main routine, the test harness, the benchmarks and the tools
// start the same program and nothing is registered twice or forgotten.
#pragma once

#include <span>

#include "engine/core/audio_device.h"
#include "engine/core/platform.h"
#include "engine/foundation/modules.h"
#include "engine/storage/program_resources.h"

namespace glint {

// What the platform module installs: SDL for the program, headless for tests, tools and
// benchmarks. An empty factory leaves the engine without a window (or without sound).
struct TPlatformSetup {
    PlatformWindowFactory window;
    AudioDeviceFactory audio;
    std::span<const TProgramResource> resources; // must outlive the sequence
};

// Not yet started; the caller runs Start, and the end steps run when the sequence goes.
// The main routine appends its own module (the engine reference) after these.
TModuleSequence MakeProgramModules(const TPlatformSetup& platform);

} // namespace glint
