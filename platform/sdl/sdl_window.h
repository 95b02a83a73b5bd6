// The program's window over SDL2: an SDL_Renderer with one streaming ARGB8888 texture that
// every frame is uploaded to, a logical size so that the pointer reports logical coordinates
// in a window and in desktop full screen alike, SDL's events translated into window messages,
// SDL's millisecond clock, and xdg-open for documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/platform.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_shell_open.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace glint {

class TSdlWindow final : public IPlatformWindow {
public:
    TSdlWindow() = default;
    ~TSdlWindow() override;

    bool Create(std::string_view title) override;
    void Destroy() override;
    bool Exists() const override { return m_window != nullptr; }
    void Show() override;
    void SetCaption(std::string_view utf8) override;
    bool SetDisplayMode(const TDisplayMode& mode) override;
    void Minimize() override;

    bool PeekMessage(TMessage& message) override;
    void WaitMessage() override;
    void PostMessage(const TMessage& message) override { m_queue.Post(message); }

    bool GetCursorPos(std::int32_t& x, std::int32_t& y) const override;
    void SetCursorPos(std::int32_t x, std::int32_t y) override;
    void SetCursorVisible(bool visible) override;

    bool Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t strideBytes) override;

    std::uint32_t GetTicks() const override;
    void Sleep(std::uint32_t milliseconds) override;

    bool OpenDocument(std::string_view target) override { return m_opener.Open(target); }

    // What the window shows now (the last presented frame, scaled as the display mode has
    // it), read back from the renderer as 0xAARRGGBB rows of the window's output size. False
    // before the first frame. For checks and screenshots; slow.
    [[nodiscard]] bool ReadFrame(std::vector<std::uint32_t>& pixels, std::int32_t& width, std::int32_t& height);
    // The SDL window itself (nothing before Create), for checks.
    SDL_Window* GetSdlWindow() const { return m_window; }

protected:
    void SendMessage(const TMessage& message) override { m_queue.Send(message); }
    void Restore() override;

private:
    void Queue(const SDL_Event& event);
    void DrawFrame();
    void SetIcon();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr; // the size of the frames presented
    std::int32_t m_textureWidth = 0;
    std::int32_t m_textureHeight = 0;
    bool m_presentFailed = false;     // a failure is reported once, not once per frame
    // The last frame uploaded: a frame equal to it is not uploaded and shown again unless the
    // window lost what it showed (exposed, resized, a new display mode).
    std::vector<std::uint32_t> m_shownFrame;
    bool m_shownStale = true;

    TMessageQueue m_queue;
    TSdlEventTranslator m_translator;
    std::vector<TMessage> m_translated;
    TShellOpener m_opener;

    bool m_fullScreen = false;
    bool m_placed = false; // the window was placed once; later windows go back to m_left/m_top
    int m_left = 0;
    int m_top = 0;
    bool m_cursorVisible = true;
    bool m_desktopPointer = false; // the video driver reports the pointer outside the window
};

// The factory the program installs (SetPlatformWindowFactory(CreateSdlWindow)).
std::unique_ptr<IPlatformWindow> CreateSdlWindow();

} // namespace glint
