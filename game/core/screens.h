// What the game object and its screens see of each other: IGameScreenOwner (the game, as the
// screens reach it), IGameScreenSlave (a screen, as the game drives it) and IGSCollection, the
// keyed list of screens that holds every screen of the description and the shown stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/variant.h"
#include "engine/surface/rect.h"

namespace glint {

class ICursorCollection;
class IEngine;
class IGameScreenSlave;
class IGSCollection;
class IHighScores;
class ILevelRecords;
class IParamCollection;
class ISurface;
class IUserProfileCollection;
class IWidget;
class IWindow;

class IGameScreenOwner : public virtual TAbstractObject {
public:
    // Sets (or creates) the game param, saves it to the options store when it is persistent
    // and passes it to the engine, which applies its settings when the value changed there.
    virtual void SetParam(std::string_view name, std::string_view value) = 0;
    // Sets (or creates) the game param and passes it to the engine; not saved, no apply.
    virtual void SetParamValue(std::string_view name, const TVariant& value) = 0;
    // Null when the game has no such param.
    virtual TVariant GetParam(std::string_view name) = 0;
    // Not owned.
    virtual IEngine* GetEngine() = 0;
    virtual IGameScreenOwner* GetGameScreenOwner() = 0;
    // False for a name no screen has or a screen already shown.
    virtual bool ShowGameScreen(std::string_view name, IParamCollection* params) = 0;
    // Only the top screen closes: it hides, and the screen below hears of it once it is gone.
    virtual bool CloseGameScreen(IGameScreenSlave* screen, IParamCollection* resultParams) = 0;
    virtual IGSCollection* GetGameScreens() = 0;
    virtual IHighScores* GetHighScores() = 0;
    virtual IUserProfileCollection* GetUserProfiles() = 0;
    virtual ILevelRecords* GetLevelRecords() = 0;
    // Nothing when the description has no cursors.
    virtual ICursorCollection* GetCursors() = 0;
    // Closes the loading splash when it is shown, then shows the main menu.
    virtual void ShowMainScreen() = 0;
};

class IGameScreenSlave : public virtual INamedObject {
public:
    virtual void SetOwner(IGameScreenOwner* owner) = 0;
    virtual void Detach() = 0;
    virtual void Show(IParamCollection* params) = 0;
    // Starts the hide; the game pops the screen once IsVisible answers false.
    virtual void Hide() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Update(int32_t dt) = 0;
    virtual void Draw(ISurface* surface) = 0;
    virtual TRect GetBounds() = 0;
    virtual void AppActivate(bool active) = 0;
    virtual bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) = 0;
    virtual bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) = 0;
    // A screen shown above this one has closed with these result params (or none).
    virtual void OnChildClosed(std::string_view screenName, IParamCollection* resultParams) = 0;
    virtual IWindow* GetWindow() = 0;
    virtual Ref<IWidget> GetRootWidget() = 0;
    // The root's end-of-frame report; the active flag.
    virtual bool EndFrame() = 0;
    virtual bool IsVisible() = 0;
};

class IGSCollection : public virtual ICollection {
public:
    // By position (integer) or name (text, without regard to case); nothing when absent.
    virtual Ref<IGameScreenSlave> GetScreen(const TVariant& key) = 0;
    // Appended under its name; false (not kept) when the name is taken.
    [[nodiscard]] virtual bool AddScreen(Ref<IGameScreenSlave> screen) = 0;
};

} // namespace glint
