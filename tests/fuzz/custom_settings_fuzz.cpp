// Custom settings files come from the program folder, where a variant of the game adds them:
// any text must load as a command list, save and load back to the same commands, and run
// against a screen (params set, widgets added and changed) and a few frames of that screen
// without fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/engine_module.h"
#include "engine/foundation/log.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "game/controls/controls_module.h"
#include "game/core/custom_settings.h"
#include "game/core/game_module.h"
#include "game/core/game_screen.h"
#include "game/core/screen_collection.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"

namespace {

using namespace glint;

// The screen the commands act on: a root holding a sprite-sized image and a group with two
// children.
constexpr char kScreen[] =
    R"(<gamescreen type="GameScreen" name="menu"><window left="10" top="20"><widgets>)"
    R"(<widget type="rect_widget" name="a" visible="yes" width="10" height="10" color="$FF102030"/>)"
    R"(<widget type="group_widget" name="panel" visible="yes" anchor_left="100"><widgets>)"
    R"(<widget type="rect_widget" name="label" visible="yes" width="20" height="20"/>)"
    R"(<widget type="group_widget" name="inner" visible="yes"/>)"
    R"(</widgets></widget>)"
    R"(</widgets></window></gamescreen>)";

// A game without an engine: params kept, one screen, nothing shown.
class TFuzzOwner : public IGameScreenOwner {
public:
    TFuzzOwner() : m_params(NewParams()), m_screens(Create<TGSCollection>()) {}

    void SetParam(std::string_view name, std::string_view value) override { m_params->SetValue(name, TVariant(value)); }
    void SetParamValue(std::string_view name, const TVariant& value) override { m_params->SetValue(name, value); }
    TVariant GetParam(std::string_view name) override { return m_params->GetValue(name, TVariant::Null()); }
    IEngine* GetEngine() override { return nullptr; }
    IGameScreenOwner* GetGameScreenOwner() override { return this; }
    bool ShowGameScreen(std::string_view, IParamCollection*) override { return false; }
    bool CloseGameScreen(IGameScreenSlave*, IParamCollection*) override { return false; }
    IGSCollection* GetGameScreens() override { return m_screens.Get(); }
    IHighScores* GetHighScores() override { return nullptr; }
    IUserProfileCollection* GetUserProfiles() override { return nullptr; }
    ILevelRecords* GetLevelRecords() override { return nullptr; }
    ICursorCollection* GetCursors() override { return nullptr; }
    void ShowMainScreen() override {}

    Ref<IParamCollection> m_params;
    Ref<TGSCollection> m_screens;
};

std::string SavedCommands(TCustomSettings& settings)
{
    Ref<IHierStorageRoot> root = NewStorage("commands");
    auto* commands = dynamic_cast<IHierPersist*>(settings.GetCommands());
    Ref<IHierStorage> element = Query<IHierStorage>(root);
    if (!commands || !element) std::abort();
    commands->Save(element.Get());
    return "<file>" + element->GetXML() + "</file>";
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Ref<TCustomSettings> settings = Create<TCustomSettings>();
    if (!settings->LoadCommandsFromText(text, "fuzz")) return 0;

    // What a load saves loads back to the same commands. (A text that decodes to the name of a
    // fall-back storage is refused once it is written out plainly: the refusal errs on the safe
    // side, so such a save is not compared.)
    const std::string first = SavedCommands(*settings);
    if (first.find("_outstorage") == std::string::npos) {
        Ref<TCustomSettings> again = Create<TCustomSettings>();
        if (!again->LoadCommandsFromText(first, "first")) std::abort();
        const std::string second = SavedCommands(*again);
        if (second != first) {
            std::fprintf(stderr, "saved:\n%s\nsaved again:\n%s\n", first.c_str(), second.c_str());
            std::abort();
        }
    }

    Ref<TFuzzOwner> owner = Create<TFuzzOwner>();
    Ref<TGameScreen> screen = Create<TGameScreen>();
    screen->Load(ParseStorage(kScreen).Get());
    if (!owner->m_screens->AddScreen(Ref<IGameScreenSlave>(screen.Get()))) std::abort();
    screen->SetOwner(owner.Get());
    settings->Execute(owner.Get());
    screen->Show(nullptr);
    Ref<TSurface> back = Create<TSurface>();
    back->SetSize(200, 150);
    for (const int32_t dt : {0, 16, 1000}) {
        screen->Update(dt);
        (void)screen->EndFrame();
        screen->Draw(back.Get());
        (void)screen->WidgetAt({105, 25});
    }
    screen->Hide();
    screen->Detach();
    screen->ReleaseReferences();
    return 0;
}
