// Present's conversions of an 800 x 600 back buffer into each display depth, and one idle
// frame of the engine's loop (a game that draws nothing, every frame presented) on the
// headless platform, whose own present only counts the frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/core/engine.h"
#include "engine/core/present.h"
#include "engine/foundation/registry.h"
#include "engine/services/persist.h"
#include "engine/services/product.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"
#include "platform/headless/headless_window.h"

namespace glint {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Times ConvertToDisplay alone: both buffers are allocated and the source filled before the loop.
void PresentConversion(benchmark::State& state, int depth, TPixelFormat format)
{
    std::vector<uint32_t> source(static_cast<std::size_t>(kWidth) * kHeight);
    // The fixed seed gives every depth and every run the same pixels.
    std::mt19937 random(7);
    for (uint32_t& pixel : source) pixel = random();
    const int bytesPerPixel = depth / 8;
    // Rows are packed without padding, so the row length passed below is width times pixel size:
    // at depth 24 that is 800 * 3 = 2400 bytes.
    std::vector<unsigned char> display(static_cast<std::size_t>(kWidth) * kHeight * bytesPerPixel);
    for (auto _ : state) {
        ConvertToDisplay(source.data(), kWidth * 4, kWidth, kHeight, display.data(), kWidth * bytesPerPixel, depth,
                         format);
        benchmark::DoNotOptimize(display.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    // Counts the source's four bytes a pixel whatever the display depth, 1920000 a frame, so the
    // byte rates of the depths compare directly.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK_CAPTURE(PresentConversion, copy32, 32, PresentPixelFormat());
BENCHMARK_CAPTURE(PresentConversion, bgr32, 32, PixelFormatFromMasks(0xFF, 0xFF00, 0xFF0000));
BENCHMARK_CAPTURE(PresentConversion, rgb24, 24, PresentPixelFormat());
BENCHMARK_CAPTURE(PresentConversion, rgb565, 16, PixelFormatFromMasks(0xF800, 0x07E0, 0x001F));

// A game that draws nothing and asks for nothing.
class TIdleGame : public TPersistObject, public virtual IGame {
public:
    // Must equal the type attribute in the description that IdleFrame writes, since that text is
    // how the engine is told which game to create.
    static constexpr std::string_view kTypeKey = "BenchIdleGame";

    void InitGame(IEngine*) override {}
    void Done() override {}
    void Update(uint32_t) override {}
    void Draw(ISurface*) override {}
    bool MouseEvent(uint32_t, TPoint, uintptr_t) override { return false; }
    bool KeyEvent(uint32_t, uintptr_t, intptr_t) override { return false; }
    void AppActivate(bool) override {}
    bool CloseQuery() override { return true; }
    void SetParam(std::string_view, std::string_view) override {}
    bool EndFrame() override { return false; }
};

// Builds a throwaway program folder, starts the modules and an engine on it, times idle passes,
// then takes everything down. The benchmark library may call this several times with growing
// iteration counts, so each call has to leave nothing behind that would disturb the next.
void IdleFrame(benchmark::State& state)
{
    // The process id keeps two benchmark processes running at once out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("glint-bench-engine-" + std::to_string(::getpid()));
    // Needed before the description is written, because an ofstream does not create missing
    // folders.
    std::filesystem::create_directories(folder / "app" / "data" / "ini");
    // Puts user data under the same temporary folder, so the final remove_all takes it away too;
    // set before the modules start.
    setenv("XDG_DATA_HOME", (folder / "user").c_str(), 1);
    // The start-up enters the program folder, which goes at the end.
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    SetAppPath((folder / "app").string());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // well before Initialize runs.
    std::ofstream(folder / "app" / "data" / "ini" / "glintmarsh.ini", std::ios::binary)
        << TCipher_Xtea(kEngineDataKey)
               .Code(R"(<game type="BenchIdleGame" name="bench"/>)", TCipher::kEncipher, TCipher::kHexFormat);
    // Does not own the window; it stays null until the factory below runs, and the timed loop
    // relies on that having happened.
    THeadlessWindow* window = nullptr;
    // The audio factory stays empty, so the engine runs without sound and no mixing enters the
    // figures.
    TPlatformSetup platform;
    platform.window = [&window]() -> std::unique_ptr<IPlatformWindow> {
        auto made = std::make_unique<THeadlessWindow>();
        made->KeepFrames(0);
        window = made.get();
        return made;
    };
    {
        // This inner block fixes the order of the end: the engine reference goes first, then the
        // type key, then the modules with their end steps, all before the path is reset and the
        // folder deleted.
        TModuleSequence modules = MakeProgramModules(platform);
        modules.Start();
        // Registered after the modules' own classes and before Initialize, which needs the key to
        // create the game.
        const TScopedTypeKey key = TScopedTypeKey::Of<TIdleGame>();
        Ref<TEngine> engine = Create<TEngine>();
        if (!engine->Initialize(kGameDescriptionFile)) {
            // No Finalize on this branch: a failed Initialize has already finalized the engine.
            state.SkipWithError("the engine did not start");
        } else {
            engine->SetEngineParam("ScreenWidth", TVariant(std::to_string(kWidth)));
            engine->SetEngineParam("ScreenHeight", TVariant(std::to_string(kHeight)));
            engine->ApplySettings();
            for (auto _ : state) {
                // A whole period has passed: the pass runs its frame without sleeping.
                window->AdvanceClock(TEngine::kFramePeriodMs);
                engine->IdleStep();
            }
            // The window's whole count, including frames presented before the loop, so it can
            // exceed the number of iterations.
            state.counters["frames"] = static_cast<double>(window->FrameCount());
            engine->Finalize();
        }
    }
    SetAppPath("");
    std::error_code error;
    // The working directory must leave the folder before it is removed. The error_code overloads
    // keep a failed clean-up from throwing out of the benchmark.
    std::filesystem::current_path(oldFolder, error);
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace glint
