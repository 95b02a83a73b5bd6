// Game descriptions are data files: any XML text must load as the game object (its cursors,
// resource files, params and screens, each screen's window, effects, sounds, music and
// controls), save back, and run its screens through the stack (shown, updated, drawn, given
// input, closed and popped) without fault, the shell's own screens among them. No engine:
// nothing is loaded or played; the players' files a screen saves go to a folder of the run's
// own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/engine_module.h"
#include "engine/core/messages.h"
#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/user_files.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "game/controls/controls_module.h"
#include "game/core/game.h"
#include "game/core/game_module.h"
#include "game/screens/screens_module.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"
#include "fuzz_element.h"

namespace {

using namespace glint;

void Frames(TGame& game, ISurface& back)
{
    for (const uint32_t dt : {0u, 10u, 250u, 100000u}) {
        game.Update(dt);
        (void)game.EndFrame();
        game.Draw(&back);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetDebugSink([](std::string_view) {});
    RegisterEngineClasses();
    RegisterFunctionClasses();
    RegisterWidgetClasses();
    RegisterGameClasses();
    RegisterControlClasses();
    RegisterScreenClasses();
    // The new-player and players' screens save the profiles; the folder goes when the run ends.
    static std::string folder = (std::filesystem::temp_directory_path() / "glint_game_fuzz_XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    SetUserDataFolder(folder);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<IHierStorage> element = fuzz::ParseFuzzElement(data, size);
    if (!element) return 0;

    Ref<TGame> game = Create<TGame>();
    try {
        game->Load(element.Get());
    } catch (const TEngineError&) {
        return 0; // a fall-back storage that does not parse
    }
    Ref<IHierStorageRoot> saved = NewStorage("game");
    game->Save(Query<IHierStorage>(saved).Get());

    Ref<TSurface> back = Create<TSurface>();
    back->SetSize(64, 48);
    IGSCollection* screens = game->GetGameScreens();
    for (int i = 0; i < screens->GetCount() && i < 8; ++i) screens->GetScreen(TVariant(i))->SetOwner(game.Get());
    for (int i = 0; i < screens->GetCount() && i < 8; ++i) {
        (void)game->ShowGameScreen(screens->GetScreen(TVariant(i))->GetName(), nullptr);
        Frames(*game, *back);
        (void)game->MouseEvent(WM_LBUTTONDOWN, {10, 10}, MK_LBUTTON);
        (void)game->MouseEvent(WM_LBUTTONUP, {30, 20}, 0);
        (void)game->KeyEvent(WM_KEYDOWN, VK_TAB, kKeyDataRepeatOne);
        (void)game->KeyEvent(WM_KEYUP, VK_TAB, kKeyDataUp);
        (void)game->KeyEvent(WM_CHAR, VK_RETURN, kKeyDataAlt);
        game->AppActivate(false);
    }
    (void)game->CloseQuery();
    for (int guard = 0; guard < 16 && game->GetScreenStack()->GetCount() > 0; ++guard) {
        IGSCollection* stack = game->GetScreenStack();
        (void)game->CloseGameScreen(stack->GetScreen(TVariant(stack->GetCount() - 1)).Get(), nullptr);
        Frames(*game, *back);
    }
    for (int i = screens->GetCount() - 1; i >= 0; --i) screens->GetScreen(TVariant(i))->Detach();
    return 0;
}
