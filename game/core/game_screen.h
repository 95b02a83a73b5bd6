// TGameScreen ("GameScreen"), the base of every screen of the game shell: one root widget, an
// appearance-effect widget that carries the screen's widget tree and its show and hide
// effects, for which the screen is the widget owner, the window (mouse capture, keyboard focus
// and the Tab order, lookup, the screen's sounds) and the event handler the controls report
// to; towards the game it is an IGameScreenSlave. Concrete screens fill the hooks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/audio_device.h"
#include "engine/foundation/param_iface.h"
#include "engine/services/persist.h"
#include "game/core/screens.h"
#include "widgets/core/widget.h"
#include "widgets/core/window.h"

namespace glint {

class IMusicCollection;
class ISoundCollection;

// XML: "cursor_name" (written when set) and the child "window", from which the root widget
// loads itself, with "left" and "top" (the root's anchor, always written) and the screen's own
// "musics" and "sounds". Sound cues "sound_show_window" and "sound_hide_window", and the music
// cue "music_background" played while the screen is shown.
class TGameScreen : public TPropertyObject,
                    public virtual IWidgetOwner,
                    public virtual IWindow,
                    public virtual IEventHandler,
                    public virtual IGameScreenSlave {
public:
    static constexpr std::string_view kTypeKey = "GameScreen";

    TGameScreen();
    ~TGameScreen() override;
    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    // The root's references, the musics and the sounds.
    void ReleaseReferences() override;

    // --- IGameScreenSlave
    // The owner is kept, and the screen becomes the root's owner.
    void SetOwner(IGameScreenOwner* owner) override;
    void Detach() override;
    void Show(IParamCollection* params) override;
    void Hide() override;
    void Activate() override { m_active = true; }
    void Deactivate() override { m_active = false; }
    void Update(int32_t dt) override;
    void Draw(ISurface* surface) override;
    TRect GetBounds() override;
    void AppActivate(bool) override {}
    // The capture, else the topmost mouse-stopping widget under the point. A hiding screen
    // takes no input.
    bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) override;
    // The focus (the first tab stop when none); an unhandled Tab release moves it on.
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;
    void OnChildClosed(std::string_view, IParamCollection*) override {}
    IWindow* GetWindow() override { return this; }
    Ref<IWidget> GetRootWidget() override { return m_root; }
    // The root reports while the screen is active and once more in the frame it stopped.
    bool EndFrame() override;
    bool IsVisible() override;

    // --- IEventHandler
    void OnWidgetEvent(IWidget*, int32_t, int32_t) override {}
    IEngine* GetEngine() override;
    IGameScreenOwner* GetGameScreenOwner() override { return m_owner; }

    // --- IWidgetOwner (GetEngine, GetWindow and FindWidget as above and below)
    IEventHandler* GetEventHandler() override { return this; }
    TPoint ScreenToClient(TPoint point) override { return point; }
    Ref<IWidget> CreateWidgetFromFactory(std::string_view, IParamCollection*) override { return nullptr; }
    std::string GetPath() override { return GetName(); }
    void InvalidateRect(const TRect& rect) override;

    // --- IWindow
    void SetCapture(IWidget* widget) override;
    void ReleaseCapture() override;
    Ref<IWidget> GetCapture() override { return m_capture; }
    void SetFocus(IWidget* widget) override;
    void KillFocus() override;
    Ref<IWidget> GetFocus() override { return m_focus; }
    IWidgetCollection* GetWidgets() override;
    void ClearCaptureAndFocus() override;
    Ref<IWidget> WidgetAt(TPoint point) override;
    Ref<IWidget> FindWidget(std::string_view path) override;
    AudioHandle PlaySound(std::string_view name) override;
    void StopSound(std::string_view name) override;

    bool IsActive() const { return m_active; }
    // Hide has run and Show has not run since.
    bool IsHiding() const { return m_hiding; }
    IParamCollection* GetShowParams() const { return m_showParams.Get(); }
    const std::string& GetCursorName() const { return m_cursorName; }

protected:
    virtual void PlayShowSounds();
    virtual void PlayHideSounds();
    // Before the screen shows: a concrete screen fills its widgets from the params here.
    virtual void OnShow(IParamCollection*) {}
    // Once the show effect has ended (at once without one).
    virtual void OnShowFinished(IParamCollection*) {}

    // The first visible tab stop among the root's children after the one at index (from the
    // first for -1), wrapping round to index itself; nothing when there is none.
    Ref<IWidget> NextTabStop(int index);

private:
    void CheckShowFinished();

    bool m_showPending = false;
    Ref<IWidget> m_capture;
    Ref<IWidget> m_focus;
    IGameScreenOwner* m_owner = nullptr; // not owned: the game owns its screens
    bool m_active = false;
    bool m_activeLastFrame = false;
    bool m_hiding = false;
    std::string m_previousCursor;
    std::string m_cursorName;
    Ref<IMusicCollection> m_musics;
    Ref<ISoundCollection> m_sounds;
    Ref<IWidget> m_root;
    int32_t m_windowLeft = 0;
    int32_t m_windowTop = 0;
    Ref<IParamCollection> m_showParams;
};

} // namespace glint
