// TEngine, the one engine object: the game window and its messages, the display switch, the
// 32-bit back buffer presented every frame, the 10 ms frame loop, input routing to the game,
// focus and cursor, the engine parameters, the resources and the audio. The main routine
// drives it through IEngineApplication; the game sees it as IEngine, resources as
// IResourceOwner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_iface.h"
#include "engine/core/present.h"

namespace glint {

class IParamCollection;
class IResourceCollection;
class TEngineAudio;
class TSurface;

class TEngine : public virtual IEngine, public virtual IResourceOwner, public virtual IEngineApplication {
public:
    static constexpr uint32_t kFramePeriodMs = 10;
    static constexpr int32_t kDefaultScreenWidth = 640;
    static constexpr int32_t kDefaultScreenHeight = 480;

    TEngine();
    ~TEngine() override;

    // --- IEngineApplication
    [[nodiscard]] bool Initialize(std::string_view gameFile) override;
    void Run() override;
    void Finalize() override;

    // One pass of Run's loop: one waiting message, else one paced frame (or, minimised, a wait
    // for the next message). Loading with pump runs it before each resource.
    void IdleStep();

    // --- IEngine
    std::string GetAppPath() override;
    std::string GetUserDataPath() override;
    void SaveTextToUserFile(std::string_view text, std::string_view fileName) override;
    void SaveTextToAppFile(std::string_view text, std::string_view fileName) override;
    void SetEngineParam(std::string_view name, const TVariant& value) override;
    TVariant GetEngineParam(std::string_view name) override;
    void ApplySettings() override;
    std::string ReadTextFile(std::string_view fileName, std::string_view key) override;
    void LoadResources(IHierStorage* element, std::string_view tag, bool pump) override;
    void LoadResourcesFromFile(std::string_view fileName, std::string_view tag, bool pump) override;
    void UnloadResources(std::string_view tag) override;
    Ref<IResource> GetResource(std::string_view name) override;
    void RemoveResource(std::string_view name) override;
    TPoint GetCursorPos() override;
    void SetCursorPos(TPoint point) override;
    void HideCursor() override;
    void ShowCursor() override;
    AudioHandle PlayMusic(IMusic* music) override;
    void StopMusic(IMusic* music) override;
    AudioHandle PlaySound(ISound* sound) override;
    void StopSound(ISound* sound) override;
    void StopAllSounds() override;
    bool IsChannelPlaying(AudioHandle channel) override;
    void StopChannel(AudioHandle channel) override;
    void SetMusicVolume(const TVariant& value) override;
    void Quit() override;
    void OpenFileAndMinimize(std::string_view path) override;
    void OpenAndMinimize(std::string_view target) override;
    Ref<ISurface> CreateSurface() override;
    IGame* GetGame() override;
    void InvalidateRect(const TRect& rect) override;
    void ClearInvalidation() override;
    IPlatformWindow* GetWindowHandle() override;
    void SetMessageHook(MessageHook hook) override;
    void ClearMessageHook() override;
    bool UpdateGame(uint32_t elapsedMs) override;

    // --- IResourceOwner (GetResource as above)
    std::unique_ptr<TStream> OpenStream(std::string_view fileName) override;
    TPixelFormat GetPixelFormat() override;
    uint32_t ColorToDisplay(uint32_t rgb) override;
    AudioHandle LoadMusic(std::string_view fileName) override;
    void FreeMusic(AudioHandle music) override;
    AudioHandle LoadSample(std::string_view fileName, int maxPlaybacks, bool loop) override;
    AudioHandle LoadSampleChannel(std::string_view fileName, AudioHandle& sample) override;
    void FreeSample(AudioHandle sample) override;

private:
    uint32_t Now() const;
    void SetDefaults();
    [[nodiscard]] bool CreateGameWindow();
    [[nodiscard]] bool InitDirectDraw();
    void ReadPixelFormat();
    void InitSound();
    [[nodiscard]] bool LoadGame(std::string_view gameFile);
    bool ApplyScreenSettings();
    bool EnterDisplayMode(bool fullScreen);
    int32_t FullScreenDepth() const;
    void RecreateSurfaces();
    void ReleaseDirectDraw();
    void DestroyGameWindow();
    void ApplyCaption();
    bool SurfacesOk() const;
    void Frame();
    void Present();
    void FlipOrBlt();
    void EngineWndProc(TMessage& message);
    void SetFocused(bool focused);
    void SetActive(bool running);
    void SetCursorShown(bool shown);
    int32_t ReadScreenSide(std::string_view name, int32_t defaultValue);
    void PostMinimize();

    std::unique_ptr<IPlatformWindow> m_window;
    std::string m_title;

    // Display settings as last applied.
    bool m_fullScreen = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_requestedDepth = 0; // "ScreenBPP": 0 = the desktop's
    int32_t m_desktopDepth = kPresentDepth;

    Ref<TSurface> m_backBuffer;
    // The display's back surface: what Present converts the back buffer into and FlipOrBlt
    // hands to the platform.
    std::vector<uint32_t> m_displayBuffer;
    int32_t m_displayDepth = kPresentDepth;
    bool m_surfacesReady = false;
    TPixelFormat m_pixelFormat;

    bool m_running = false;
    bool m_focused = false;
    bool m_quit = false;
    bool m_dirty = false;
    bool m_finalized = false;
    uint32_t m_framePeriod = kFramePeriodMs;
    uint32_t m_lastFrameStart = 0;

    uint32_t m_startTicks = 0;
    uint64_t m_intervalSum = 0;
    uint64_t m_frameCount = 0;

    // The window manager draws the frame and hiding the cursor affects the client area only,
    // so the pointer over the frame needs no state of its own.
    bool m_cursorShown = true;

    Ref<IGame> m_game;
    Ref<IResourceCollection> m_resources;
    Ref<IParamCollection> m_params;
    std::unique_ptr<TEngineAudio> m_audio;
    MessageHook m_hook;
};

} // namespace glint
