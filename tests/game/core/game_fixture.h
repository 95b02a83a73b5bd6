// The game object's tests: the real engine on the headless platform with a description of the
// test's own, whose screens are scripted screens that write what happens to them into one
// journal and run the test's hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/persist.h"
#include "engine/foundation/param_iface.h"
#include "game/core/game.h"
#include "game/core/screens.h"
#include "support/engine_harness.h"

namespace glint::test {

// Every event of every scripted screen, in order: "menu.Show", "menu.OnChildClosed(dialog)".
std::vector<std::string>& Journal();
// The journal's entries that start with the prefix.
std::vector<std::string> JournalOf(std::string_view prefix);

// A screen without widgets. XML: "left", "top", "width", "height" (its bounds), "hidems" (how
// long its hide takes in updates' time; 0 hides at once), "handles" (its answer to input,
// yes).
class TScriptedScreen : public TPersistObject, public virtual IGameScreenSlave {
public:
    static constexpr std::string_view kTypeKey = "ScriptedScreen";

    void LoadFromStorage(IHierStorage* element) override;

    void SetOwner(IGameScreenOwner* owner) override;
    void Detach() override;
    void Show(IParamCollection* params) override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void Update(int32_t dt) override;
    void Draw(ISurface* surface) override;
    TRect GetBounds() override { return m_bounds; }
    void AppActivate(bool active) override;
    bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;
    void OnChildClosed(std::string_view screenName, IParamCollection* resultParams) override;
    IWindow* GetWindow() override { return nullptr; }
    Ref<IWidget> GetRootWidget() override { return nullptr; }
    bool EndFrame() override;
    bool IsVisible() override { return m_visible; }

    IGameScreenOwner* owner = nullptr;
    bool active = false;
    int updates = 0;
    int draws = 0;
    int endFrames = 0;
    bool handles = true;
    Ref<IParamCollection> shownWith;
    Ref<IParamCollection> childResult;

    std::function<void(TScriptedScreen&)> onShow;
    std::function<void(TScriptedScreen&)> onUpdate;
    std::function<void(TScriptedScreen&, std::string_view child)> onChildClosed;

private:
    void Note(const std::string& event);

    TRect m_bounds;
    int32_t m_hideMs = 0;
    int32_t m_hideLeft = 0;
    bool m_hiding = false;
    bool m_visible = false;
};

class GameTest : public EngineTest {
protected:
    GameTest();

    // <game type="Game" name="test" ATTRIBUTES>CHILDREN</game>, enciphered into the fixture
    // folder.
    void WriteDescription(std::string_view attributes, std::string_view children);
    // A "gamescreens" element of scripted screens.
    static std::string Screens(std::initializer_list<std::string_view> screens);
    static std::string Screen(std::string_view name, std::string_view attributes = "");
    // Starts the engine with the description and makes the display, as Run does first.
    void StartGame();
    // Runs the engine until that many more frames have been presented.
    void Frames(int count);
    // Frames until the loading has ended.
    void UntilLoaded();

    TGame& Game();
    TScriptedScreen& Scripted(std::string_view name);
    std::vector<std::string> StackNames();
    // The option as stored in the options file read afresh.
    std::string StoredOption(std::string_view name);

private:
    TScopedTypeKey m_screenKey = TScopedTypeKey::Of<TScriptedScreen>();
};

} // namespace glint::test
