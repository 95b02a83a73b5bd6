#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <string>

#include <SDL.h>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/utf.h"
#include "platform/sdl/sdl_window_icon.h"

namespace glint {
namespace {

constexpr const char* kTag = "platform";
// While an opened document's child may still end, a wait wakes this often to collect it.
constexpr int kReapIntervalMs = 1000;

void LogSdlError(const std::string& what)
{
    LogError(kTag, what + ": " + SDL_GetError());
}

bool CharacterLocaleIsUtf8()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// SDL's X11 driver converts the window title through the C library's character locale; under
// the "C" locale of a program that never set one, a title beyond ASCII leaves the title the
// window manager shows (_NET_WM_NAME) as it was. So the window runs under a UTF-8 character
// locale: the user's own when it is one, else C.UTF-8. Only LC_CTYPE changes; numbers keep
// their "C" forms.
// WARNING: this is process-wide and stays. It is set when the window is made, before the
// audio thread exists, and changes nothing for ASCII or byte-wise character checks.
void UseUtf8CharacterLocale()
{
    if (CharacterLocaleIsUtf8()) return;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    if (std::setlocale(LC_CTYPE, "") && CharacterLocaleIsUtf8()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) return;
    std::setlocale(LC_CTYPE, saved.c_str());
    LogError(kTag, "no UTF-8 character locale: a title beyond ASCII may not show");
}

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

} // namespace

TSdlWindow::~TSdlWindow()
{
    Destroy();
}

bool TSdlWindow::Create(std::string_view title)
{
    if (m_window) return true;
    // One click on the close button is one WM_CLOSE: without this SDL adds an SDL_QUIT when
    // the last window closes, which would ask the game twice.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    UseUtf8CharacterLocale();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogSdlError("cannot start the SDL video subsystem");
        return false;
    }
    const std::string caption = IsWellFormedUtf8(title) ? std::string(title) : std::string();
    m_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                640, 480, SDL_WINDOW_HIDDEN);
    if (!m_window) {
        LogSdlError("cannot create the window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // NOTE: no vsync: the engine paces its frames itself, and a present that waits for the
    // display would add up to a refresh period to every 10 ms frame.
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) {
        LogSdlError("cannot create a renderer for the window");
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SetIcon();
    SDL_ShowCursor(m_cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    m_translator.Reset();
    // Only X11 tells where the pointer is on the desktop; other drivers answer the state
    // inside the window for that question, which is no better than asking for it directly.
    const char* driver = SDL_GetCurrentVideoDriver();
    m_desktopPointer = driver && std::string_view(driver) == "x11";
    m_fullScreen = false;
    m_placed = false;
    m_presentFailed = false;
    return true;
}

void TSdlWindow::SetIcon()
{
    // SDL wants writable pixels for a surface; the embedded picture is constant.
    std::vector<std::uint32_t> pixels(std::begin(kWindowIconPixels), std::end(kWindowIconPixels));
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        LogSdlError("cannot make the window icon");
        return;
    }
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

void TSdlWindow::Destroy()
{
    if (!m_window) return;
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_textureWidth = m_textureHeight = 0;
    SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_translator.Reset();
    SendMessage(TMessage{WM_DESTROY});
}

void TSdlWindow::Show()
{
    if (m_window) SDL_ShowWindow(m_window);
}

void TSdlWindow::SetCaption(std::string_view utf8)
{
    if (!m_window) return;
    std::string caption(utf8);
    if (!IsWellFormedUtf8(utf8)) {
        LogError(kTag, "the window caption is not well-formed UTF-8; cleared");
        caption.clear();
    }
    SDL_SetWindowTitle(m_window, caption.c_str());
}

bool TSdlWindow::SetDisplayMode(const TDisplayMode& mode)
{
    if (!m_window) return false;
    if (!IsValidDisplaySize(mode.width, mode.height)) {
        LogError(kTag, "refused display size " + std::to_string(mode.width) + "x" +
                           std::to_string(mode.height));
        return false;
    }
    // Where the window stands now is where it comes back to.
    if (!m_fullScreen && m_placed) SDL_GetWindowPosition(m_window, &m_left, &m_top);
    if (mode.fullScreen) {
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            LogSdlError("cannot enter full screen");
            return false;
        }
    } else {
        if (m_fullScreen && SDL_SetWindowFullscreen(m_window, 0) != 0) {
            LogSdlError("cannot leave full screen");
            return false;
        }
        SDL_SetWindowSize(m_window, mode.width, mode.height);
        if (m_placed) {
            SDL_SetWindowPosition(m_window, m_left, m_top);
        } else {
            SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            m_placed = true;
        }
    }
    m_fullScreen = mode.fullScreen;
    m_shownStale = true;
    if (SDL_RenderSetLogicalSize(m_renderer, mode.width, mode.height) != 0) {
        LogSdlError("cannot set the logical size");
        return false;
    }
    return true;
}

void TSdlWindow::Minimize()
{
    if (m_window && !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED))
        SDL_MinimizeWindow(m_window);
}

void TSdlWindow::Restore()
{
    if (m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(m_window);
}

void TSdlWindow::Queue(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: m_shownStale = true; break;
        default: break;
        }
    } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        m_shownStale = true;
    }
    m_translated.clear();
    m_translator.Translate(event, m_translated);
    m_queue.PostAll(m_translated);
}

bool TSdlWindow::PeekMessage(TMessage& message)
{
    if (m_opener.Pending() > 0) m_opener.Reap();
    if (m_window) {
        SDL_Event event;
        while (m_queue.Empty() && SDL_PollEvent(&event)) Queue(event);
    }
    return m_queue.Take(message);
}

void TSdlWindow::WaitMessage()
{
    while (m_queue.Empty() && m_window) {
        SDL_Event event;
        if (m_opener.Pending() > 0) {
            const int got = SDL_WaitEventTimeout(&event, kReapIntervalMs);
            m_opener.Reap();
            if (got) Queue(event);
        } else if (SDL_WaitEvent(&event)) {
            Queue(event);
        } else {
            LogSdlError("waiting for events failed");
            return;
        }
    }
}

bool TSdlWindow::GetCursorPos(std::int32_t& x, std::int32_t& y) const
{
    if (!m_window) return false;
    int windowX = 0;
    int windowY = 0;
    if (SDL_GetMouseFocus() == m_window || !m_desktopPointer) {
        SDL_GetMouseState(&windowX, &windowY);
    } else {
        // Outside the window SDL keeps only the last point inside; ask the desktop instead.
        int desktopX = 0;
        int desktopY = 0;
        int left = 0;
        int top = 0;
        SDL_GetGlobalMouseState(&desktopX, &desktopY);
        SDL_GetWindowPosition(m_window, &left, &top);
        windowX = ClampToInt(static_cast<long long>(desktopX) - left);
        windowY = ClampToInt(static_cast<long long>(desktopY) - top);
    }
    float logicalX = 0;
    float logicalY = 0;
    SDL_RenderWindowToLogical(m_renderer, windowX, windowY, &logicalX, &logicalY);
    // Truncated as SDL truncates the points of mouse events, so that both agree.
    x = FloorSaturate(logicalX);
    y = FloorSaturate(logicalY);
    return true;
}

void TSdlWindow::SetCursorPos(std::int32_t x, std::int32_t y)
{
    if (!m_window) return;
    int windowX = 0;
    int windowY = 0;
    SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(x), static_cast<float>(y), &windowX,
                              &windowY);
    SDL_WarpMouseInWindow(m_window, windowX, windowY);
}

void TSdlWindow::SetCursorVisible(bool visible)
{
    m_cursorVisible = visible;
    if (m_window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void TSdlWindow::DrawFrame()
{
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
}

bool TSdlWindow::Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                         std::int32_t strideBytes)
{
    if (!m_window || !IsValidFrame(pixels, width, height, strideBytes)) return false;
    if (!m_texture || m_textureWidth != width || m_textureHeight != height) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        m_textureWidth = m_texture ? width : 0;
        m_textureHeight = m_texture ? height : 0;
        if (!m_texture) {
            if (!m_presentFailed) LogSdlError("cannot create the frame texture");
            m_presentFailed = true;
            return false;
        }
        // The back buffer has no alpha: its alpha byte must not show.
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
        m_shownStale = true;
    }
    // NOTE: a still screen presents the same frame a hundred times a second; comparing it costs
    // far less than uploading and showing it again, above all on a software renderer.
    const std::size_t rowWords = static_cast<std::size_t>(width);
    const std::size_t frameWords = rowWords * static_cast<std::size_t>(height);
    const auto rowAt = [&](std::int32_t y) {
        return pixels + static_cast<std::size_t>(y) * (static_cast<std::size_t>(strideBytes) / 4);
    };
    bool same = !m_shownStale && !m_presentFailed && m_shownFrame.size() == frameWords;
    for (std::int32_t y = 0; same && y < height; ++y)
        same = std::memcmp(rowAt(y), m_shownFrame.data() + y * rowWords, rowWords * 4) == 0;
    if (same) return true;
    m_shownFrame.resize(frameWords);
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(m_shownFrame.data() + y * rowWords, rowAt(y), rowWords * 4);
    m_shownStale = false;
    if (SDL_UpdateTexture(m_texture, nullptr, pixels, strideBytes) != 0) {
        if (!m_presentFailed) LogSdlError("cannot upload the frame");
        m_presentFailed = true;
        return false;
    }
    m_presentFailed = false;
    DrawFrame();
    SDL_RenderPresent(m_renderer);
    return true;
}

bool TSdlWindow::ReadFrame(std::vector<std::uint32_t>& pixels, std::int32_t& width,
                           std::int32_t& height)
{
    if (!m_window || !m_texture) return false;
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0 ||
        !IsValidDisplaySize(outputWidth, outputHeight))
        return false;
    // The presented picture is not kept after a present: draw it again and read that.
    DrawFrame();
    // Asked for the whole output, SDL reads the part the logical picture covers and puts it
    // in its place; a letterbox around it stays the black it shows.
    const SDL_Rect whole{0, 0, outputWidth, outputHeight};
    std::vector<std::uint32_t> read(
        static_cast<std::size_t>(outputWidth) * static_cast<std::size_t>(outputHeight),
        0xFF000000u);
    if (SDL_RenderReadPixels(m_renderer, &whole, SDL_PIXELFORMAT_ARGB8888, read.data(),
                             outputWidth * 4) != 0) {
        LogSdlError("cannot read the frame back");
        return false;
    }
    pixels = std::move(read);
    width = outputWidth;
    height = outputHeight;
    return true;
}

std::uint32_t TSdlWindow::GetTicks() const
{
    return SDL_GetTicks();
}

void TSdlWindow::Sleep(std::uint32_t milliseconds)
{
    SDL_Delay(milliseconds);
}

std::unique_ptr<IPlatformWindow> CreateSdlWindow()
{
    return std::make_unique<TSdlWindow>();
}

} // namespace glint
