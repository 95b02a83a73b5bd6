// TGame ("Game"), the root object of the game description and the engine's one client: it
// loads the screens, cursors, resource files and params the description names, runs the
// start-up sequence (logo screen, loading splash with the resource files loaded behind it,
// main menu), keeps the shown screens on a stack and drives the top one, keeps the persistent
// params in the options store, and holds the high scores, profiles and level records the
// screens reach through IGameScreenOwner. For the cursor widgets it is their widget owner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/engine_iface.h"
#include "engine/services/persist.h"
#include "game/core/screens.h"
#include "widgets/core/widget.h"

namespace glint {

class ICustomSettingsCollection;
class TCursorCollection;
class TGSCollection;
class THighScores;
class TLevelRecords;
class TResourceFileCollection;
class TUserProfileCollection;

class TGame : public TPersistObject,
              public virtual IWidgetOwner,
              public virtual IGameScreenOwner,
              public virtual IGame {
public:
    static constexpr std::string_view kTypeKey = "Game";

    TGame();
    ~TGame() override;
    void Init() override;
    // The four screen names, then "custom_settings", "cursors", "resourcefiles", "params" and
    // "gamescreens", each from the first child of its tag.
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    // --- IGame
    void InitGame(IEngine* engine) override;
    void Done() override;
    void Update(uint32_t elapsedMs) override;
    // The stack bottom first, a screen skipped when one above covers its bounds; then the
    // cursor.
    void Draw(ISurface* backBuffer) override;
    bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) override;
    // The top screen's answer; Alt+Enter toggles "FullScreenMode" on top of it.
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;
    void AppActivate(bool active) override;
    // False while loading, and when it shows the close-query screen instead.
    bool CloseQuery() override;
    void SetParam(std::string_view name, std::string_view value) override;
    // True when a shown screen is active.
    bool EndFrame() override;

    // --- IGameScreenOwner (SetParam as above)
    void SetParamValue(std::string_view name, const TVariant& value) override;
    TVariant GetParam(std::string_view name) override;
    IEngine* GetEngine() override { return m_engine; }
    IGameScreenOwner* GetGameScreenOwner() override { return this; }
    bool ShowGameScreen(std::string_view name, IParamCollection* params) override;
    bool CloseGameScreen(IGameScreenSlave* screen, IParamCollection* resultParams) override;
    IGSCollection* GetGameScreens() override;
    IHighScores* GetHighScores() override;
    IUserProfileCollection* GetUserProfiles() override;
    ILevelRecords* GetLevelRecords() override;
    ICursorCollection* GetCursors() override;
    void ShowMainScreen() override;

    // --- IWidgetOwner, for the cursor widgets (GetEngine as above)
    IWindow* GetWindow() override { return nullptr; }
    IEventHandler* GetEventHandler() override { return nullptr; }
    TPoint ScreenToClient(TPoint point) override { return point; }
    Ref<IWidget> CreateWidgetFromFactory(std::string_view, IParamCollection*) override { return nullptr; }
    Ref<IWidget> FindWidget(std::string_view) override { return nullptr; }
    std::string GetPath() override { return {}; }
    void InvalidateRect(const TRect& rect) override;

    // The shown screens, the top last.
    IGSCollection* GetScreenStack();
    IParamCollection* GetParams() { return m_params.Get(); }
    bool IsLoading() const { return m_loading; }
    const std::string& GetLogoScreenName() const { return m_logoName; }
    const std::string& GetSplashScreenName() const { return m_splashName; }
    const std::string& GetCloseQueryScreenName() const { return m_closeQueryName; }
    const std::string& GetMainScreenName() const { return m_mainName; }

    // ";FullScreenMode;MusicVolume;SoundVolume;show_intro;show_how_to_play;ShowHints;", exact
    // case.
    static bool IsPersistentParam(std::string_view name);

protected:
    // Once, in the first update after the logo screen has gone: the splash, the asynch
    // resource files behind it, then the main menu (or the splash again, told LoadComplete).
    virtual void StartGame();
    // Each persistent param from the options store; one the store lacks is written there.
    virtual void LoadPersistentParams();
    // Every game param the engine knows, without applying the settings.
    virtual void ApplyParamsToEngine();

private:
    // The engine's value replaced when it knows the name and the value differs.
    bool PushParamToEngine(std::string_view name, const TVariant& value);
    [[nodiscard]] bool LoadPersistentParam(std::string_view name);
    [[nodiscard]] bool SavePersistentParam(std::string_view name);
    // Every screen of the stack that has become invisible goes, the top first; the one below
    // each is activated and told.
    void PopClosedScreens();
    Ref<IGameScreenSlave> TopScreen();
    bool IsOnStack(std::string_view name);
    Ref<IWidget> CursorWidget();
    // After the loading: the splash closed once it is the top screen, then, once it has left
    // the stack, ShowSplashComplete.
    void FinishSplash();
    // The splash again, told "LoadComplete"; the main menu when it cannot be shown.
    void ShowSplashComplete();

    Ref<THighScores> m_highScores;
    Ref<IParamCollection> m_params;
    Ref<TGSCollection> m_stack;
    Ref<TGSCollection> m_screens;
    Ref<TResourceFileCollection> m_resourceFiles;
    Ref<TUserProfileCollection> m_profiles;
    Ref<TLevelRecords> m_levelRecords;
    Ref<TCursorCollection> m_cursors;          // only when the description has "cursors"
    Ref<ICustomSettingsCollection> m_customSettings;
    IEngine* m_engine = nullptr;               // not owned: the engine owns the game
    Ref<IParamCollection> m_lastResultParams;

    std::string m_logoName;
    std::string m_splashName;
    std::string m_closeQueryName;
    std::string m_mainName;

    bool m_startPending = true;
    bool m_logoShown = false;
    bool m_loading = true;
    enum class TSplashWait { None, ForTop, ForLeaving };
    TSplashWait m_splashWait = TSplashWait::None;
};

} // namespace glint
