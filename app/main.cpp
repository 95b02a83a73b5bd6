// The main routine: the modules' start-up steps in dependency order, the engine started, run
// and finalized, then the end steps in reverse order. No failure shows a message or sets an
// exit code; a line on stderr says what ended the program.
#include <exception>

#include "app/startup.h"
#include "engine/core/engine.h"
#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/product.h"
#include "engine/storage/program_resources.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr char kTag[] = "startup";

// The one engine, from its creation until it is dropped.
glint::Ref<glint::IEngineApplication> g_engine;

void EndEngineReference() { g_engine.Reset(); }

// Nothing when the engine did not start; a failed Initialize has finalized the engine already.
glint::Ref<glint::IEngineApplication> StartEngine()
{
    try {
        glint::Ref<glint::IEngineApplication> engine = glint::Create<glint::TEngine>("");
        // Initialize has said what failed.
        if (!engine->Initialize(glint::kGameDescriptionFile)) return nullptr;
        return engine;
    } catch (const glint::TEngineError& error) {
        glint::LogError(kTag, std::string("the engine did not start: ") + error.what());
        return nullptr;
    }
}

void RunEngine()
{
    try {
        g_engine = StartEngine();
        if (g_engine) {
            g_engine->Run();
            g_engine->Finalize();
        }
        g_engine.Reset();
    } catch (const std::exception& error) {
        glint::LogError(kTag, std::string("the engine ended on ") + error.what());
    } catch (...) {
        glint::LogError(kTag, "the engine ended on an unknown exception");
    }
}

} // namespace

int main()
{
    try {
        glint::TModuleSequence modules = glint::MakeProgramModules(
            {glint::CreateSdlWindow, glint::CreateSdlAudioDevice, glint::EmbeddedProgramResources()});
        // Its end step runs first: the engine goes before the services it used.
        modules.Append({"main routine", nullptr, EndEngineReference});
        modules.Start();
        RunEngine();
    } catch (const std::exception& error) {
        glint::LogError(kTag, std::string("start-up failed: ") + error.what());
    } catch (...) {
        glint::LogError(kTag, "start-up failed on an unknown exception");
    }
    return 0;
}
