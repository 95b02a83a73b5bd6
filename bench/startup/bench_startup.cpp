// From the start of the program's module list to the first presented frame with the main menu
// on the screen stack, for the assembled program folder: the game description, the synch
// resource files in InitGame, the frames of the logo screen, the asynch files behind the splash
// (one frame each), the menu's first draw. The headless clock does not wait, so the pacing (a
// 10 ms frame in the real program) costs nothing here but the frames' own work; the
// "paced_frames" counter says how many frames the real program spends on the way. "rss_mb" is the resident memory at that frame (of the
// first run), "peak_rss_mb" the highest so far.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/startup.h"
#include "engine/core/engine.h"
#include "engine/services/product.h"
#include "engine/services/user_files.h"
#include "engine/storage/app_path.h"
#include "game/core/game.h"
#include "platform/audio/mixer.h"
#include "platform/headless/headless_window.h"
#include "platform/sdl/sdl_audio.h"

namespace glint {
namespace {

// The kB figure of a /proc/self/status line, in MB.
double StatusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    return 0;
}

void StartToMainMenu(benchmark::State& state)
{
    const std::filesystem::path user = std::filesystem::temp_directory_path() / "glintmarsh-bench-startup";
    double rss = 0;
    double pacedFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(user);
        SetAppPath(GLINT_GAME_DIR);
        SetUserDataFolder(user.string());
        state.ResumeTiming();

        THeadlessWindow* window = nullptr;
        std::optional<TModuleSequence> modules = MakeProgramModules(
            {[&window] {
                 auto made = std::make_unique<THeadlessWindow>(1000);
                 window = made.get();
                 return made;
             },
             [] { return std::make_unique<TMixer>(nullptr, &DecodeWavWithSdl); }, {}});
        modules->Start();
        Ref<TEngine> engine = Create<TEngine>();
        if (!engine->Initialize(kGameDescriptionFile)) {
            state.SkipWithError("the engine did not start");
            break;
        }
        engine->ApplySettings();
        auto* game = dynamic_cast<TGame*>(engine->GetGame());
        std::uint64_t menuFrame = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            engine->IdleStep();
            IGSCollection* stack = game->GetScreenStack();
            const bool menuShown = stack->GetCount() > 0 && stack->Contains(game->GetMainScreenName());
            if (!menuShown) continue;
            if (menuFrame == 0) menuFrame = window->FrameCount() + 1;
            else if (window->FrameCount() >= menuFrame) break;
        }

        state.PauseTiming();
        if (menuFrame == 0) {
            state.SkipWithError("the main menu never came");
            break;
        }
        if (rss == 0) rss = StatusMegabytes("VmRSS");
        pacedFrames = static_cast<double>(menuFrame - 1);
        engine->Finalize();
        engine.Reset();
        modules.reset();
        SetUserDataFolder("");
        SetAppPath("");
        state.ResumeTiming();
    }
    std::filesystem::remove_all(user);
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = StatusMegabytes("VmHWM");
    state.counters["paced_frames"] = pacedFrames;
}
BENCHMARK(StartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace glint
