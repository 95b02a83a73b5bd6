// The window-and-clock side of the platform: the one game window and its messages, the
// presentation of the 32-bit back buffer, the pointer, the millisecond clock and the shell's
// document opener. The engine owns one through CreatePlatformWindow and never knows whether it
// has the SDL window of the program or the headless window of the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/messages.h"
#include "engine/foundation/factory_slot.h"

namespace glint {

// Larger sides are refused: no window system shows them, and a back buffer of that size is
// a runaway value from data rather than a screen.
inline constexpr std::int32_t kMaxDisplaySide = 16384;

constexpr bool IsValidDisplaySize(std::int32_t width, std::int32_t height) noexcept
{
    return width > 0 && height > 0 && width <= kMaxDisplaySide && height <= kMaxDisplaySide;
}

// A frame handed to Present: rows of width 0xAARRGGBB pixels, strideBytes apart.
constexpr bool IsValidFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                            std::int32_t strideBytes) noexcept
{
    return pixels != nullptr && IsValidDisplaySize(width, height) && strideBytes % 4 == 0 &&
           strideBytes / 4 >= width;
}

struct TDisplayMode {
    std::int32_t width = 640;  // logical size in pixels
    std::int32_t height = 480;
    bool fullScreen = false;
    // The requested full-screen depth (0 = the desktop's). Kept for the record only: full
    // screen is the desktop's own mode, and every frame is presented from 32-bit pixels.
    std::int32_t bitsPerPixel = 0;

    friend bool operator==(const TDisplayMode&, const TDisplayMode&) = default;
};

class IPlatformWindow {
public:
    IPlatformWindow() = default;
    IPlatformWindow(const IPlatformWindow&) = delete;
    IPlatformWindow& operator=(const IPlatformWindow&) = delete;
    virtual ~IPlatformWindow() = default;

    // --- The window. Operations on a window that does not exist do nothing (and answer false).

    // Creates the window, hidden, with the title. False when the window system cannot make it.
    [[nodiscard]] virtual bool Create(std::string_view title) = 0;
    // Destroys the window. When one existed, WM_DESTROY is sent: it is the next message taken,
    // and it arrives after the window is gone.
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    virtual void Show() = 0;
    // The title, UTF-8 (a text that is not well-formed UTF-8 clears it).
    virtual void SetCaption(std::string_view utf8) = 0;
    // A window, or the desktop's full screen, showing a logical picture of mode.width x
    // mode.height: in full screen the picture is scaled to the desktop with its aspect kept,
    // and the pointer still reports logical coordinates. A window is centred the first time
    // and afterwards put back where it last stood. The window's visibility is unchanged.
    // False for an invalid size or when the window system refuses the mode.
    virtual bool SetDisplayMode(const TDisplayMode& mode) = 0;
    virtual void Minimize() = 0;

    // --- Messages.

    // Takes the next waiting message: what the window sent itself (WM_DESTROY, the WM_CLOSE of
    // a close command) first, then what was posted or translated from input, in the order it
    // was queued, then new input. False when none waits; never blocks.
    virtual bool PeekMessage(TMessage& message) = 0;
    // Blocks until a message waits (at once when one does). It may return without one; the
    // caller peeks again.
    virtual void WaitMessage() = 0;
    // Queues a message behind those waiting (the engine posts WM_CLOSE, WM_QUIT, minimise).
    virtual void PostMessage(const TMessage& message) = 0;

    // What a message gets when the engine does not consume it:
    //   WM_CLOSE                  destroys the window (WM_DESTROY follows);
    //   WM_SYSCOMMAND SC_CLOSE    sends WM_CLOSE;
    //   WM_SYSCOMMAND SC_MINIMIZE minimises the window, SC_RESTORE restores it;
    //   anything else             nothing.
    // The answer is the result for the message record (0).
    std::intptr_t DefaultHandling(const TMessage& message)
    {
        switch (message.message) {
        case WM_CLOSE:
            Destroy();
            break;
        case WM_SYSCOMMAND:
            switch (SysCommandOf(message)) {
            case SC_CLOSE: SendMessage(TMessage{WM_CLOSE}); break;
            case SC_MINIMIZE: Minimize(); break;
            case SC_RESTORE: Restore(); break;
            default: break;
            }
            break;
        default:
            break;
        }
        return 0;
    }

    // --- The pointer, in logical client coordinates (left of or above the client area is
    // negative).

    virtual bool GetCursorPos(std::int32_t& x, std::int32_t& y) const = 0;
    virtual void SetCursorPos(std::int32_t x, std::int32_t y) = 0;
    // Shows or hides the system cursor over the client area.
    virtual void SetCursorVisible(bool visible) = 0;

    // --- Presentation: the whole back buffer, every frame. False when there is no window or
    // the frame is invalid (IsValidFrame); the alpha byte is ignored.
    virtual bool Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                         std::int32_t strideBytes) = 0;

    // --- The clock: milliseconds as an unsigned 32-bit count that wraps (about every 49.7
    // days), so intervals are differences taken unsigned.
    virtual std::uint32_t GetTicks() const = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;

    // --- The shell: opens a document or a web address in the user's default program. Answers
    // whether the opener started; it does not wait for it, and it does not minimise (the
    // engine posts the minimise command).
    [[nodiscard]] virtual bool OpenDocument(std::string_view target) = 0;

protected:
    // Queues a message ahead of everything posted (see TMessageQueue).
    virtual void SendMessage(const TMessage& message) = 0;
    // Brings a minimised window back; nothing otherwise.
    virtual void Restore() = 0;
};

// The program installs the factory of its platform before the engine starts; tests install
// one that makes a headless window. Without a factory no window can be made.
using PlatformWindowFactory = TFactorySlot<IPlatformWindow>::Factory;

// Installs the factory and returns the previous one (an empty function removes it).
inline PlatformWindowFactory SetPlatformWindowFactory(PlatformWindowFactory factory)
{
    return TFactorySlot<IPlatformWindow>::Set(std::move(factory));
}

// A new window object from the installed factory (its window not yet created); nothing when
// no factory is installed.
inline std::unique_ptr<IPlatformWindow> CreatePlatformWindow() { return TFactorySlot<IPlatformWindow>::Create(); }

} // namespace glint
