// The window of the tests: no display, a clock that moves only when the engine sleeps or the
// test steps it, a queue of scripted messages, presented frames kept for inspection, and a
// record of what the engine asked of its window.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/platform.h"

namespace glint {

class THeadlessWindow final : public IPlatformWindow {
public:
    struct TFrame {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint32_t> pixels; // width x height, rows packed
        std::uint32_t time = 0;            // the clock when it was presented
        std::uint32_t At(std::int32_t x, std::int32_t y) const
        {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
        }
    };
    // Called when the engine waits with no message queued, or after each frame is kept; the
    // test may push messages or step the clock there.
    using THook = std::function<void(THeadlessWindow&)>;

    explicit THeadlessWindow(std::uint32_t startTicks = 0) : m_ticks(startTicks) {}

    // --- IPlatformWindow
    bool Create(std::string_view title) override;
    void Destroy() override;
    bool Exists() const override { return m_exists; }
    void Show() override;
    void SetCaption(std::string_view utf8) override;
    bool SetDisplayMode(const TDisplayMode& mode) override;
    void Minimize() override;
    bool PeekMessage(TMessage& message) override;
    // With nothing queued it runs the wait hook once and returns, message or not: a headless
    // wait never blocks.
    void WaitMessage() override;
    void PostMessage(const TMessage& message) override;
    bool GetCursorPos(std::int32_t& x, std::int32_t& y) const override;
    void SetCursorPos(std::int32_t x, std::int32_t y) override;
    void SetCursorVisible(bool visible) override;
    bool Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t strideBytes) override;
    std::uint32_t GetTicks() const override { return m_ticks; }
    // Advances the clock by the time asked; it does not wait.
    void Sleep(std::uint32_t milliseconds) override;
    // Records the target and answers true (a test may make it answer false).
    bool OpenDocument(std::string_view target) override;

    // --- The clock (wraps as the real one does).
    void AdvanceClock(std::uint32_t milliseconds) { m_ticks += milliseconds; }
    void SetTicks(std::uint32_t ticks) { m_ticks = ticks; }

    // --- Scripted input, taken by PeekMessage in the order pushed. Mouse points are client
    // coordinates; a pushed mouse message also moves the pointer there.
    void PushMessage(const TMessage& message);
    void PushMouseMove(std::int32_t x, std::int32_t y, std::uintptr_t keyFlags = 0);
    // Button 0 left, 1 right, 2 middle: down and up.
    void PushClick(std::int32_t x, std::int32_t y, int button = 0);
    // Down, up, double click, up.
    void PushDoubleClick(std::int32_t x, std::int32_t y, int button = 0);
    // Key down, the character (when not 0), key up.
    void PushKeyPress(std::uint32_t virtualKey, char16_t character = 0);
    // One character message per UTF-16 unit of the text.
    void PushText(std::string_view utf8);
    // Alt+key: the key-menu command with the key's character.
    void PushAltKey(char16_t character);
    void PushAltEnter() { PushAltKey(u'\r'); }
    void PushFocusGain() { PushMessage({WM_SETFOCUS}); }
    void PushFocusLoss() { PushMessage({WM_KILLFOCUS}); }
    void PushMinimize() { PushMessage({WM_SYSCOMMAND, SC_MINIMIZE}); }
    void PushRestore() { PushMessage({WM_SYSCOMMAND, SC_RESTORE}); }
    // The window's close button.
    void PushClose() { PushMessage({WM_CLOSE}); }
    std::size_t QueuedMessages() const { return m_queue.Size(); }

    void SetWaitHook(THook hook) { m_waitHook = std::move(hook); }
    void SetPresentHook(THook hook) { m_presentHook = std::move(hook); }

    // Makes the next Create calls fail (as a window system that refuses a window).
    void SetCreateResult(bool result) { m_createResult = result; }

    // --- What happened.
    bool IsShown() const { return m_shown; }
    bool IsMinimized() const { return m_minimized; }
    const std::string& Title() const { return m_title; }        // the window's title now
    const std::vector<std::string>& Captions() const { return m_captions; } // SetCaption calls
    const std::vector<TDisplayMode>& DisplayModes() const { return m_modes; } // accepted modes
    const std::vector<bool>& CursorVisibilityCalls() const { return m_cursorCalls; }
    const std::vector<std::string>& DocumentsOpened() const { return m_documents; }
    void SetOpenDocumentResult(bool result) { m_openResult = result; }
    const std::vector<std::uint32_t>& Sleeps() const { return m_sleeps; }
    std::uint64_t SleptMilliseconds() const { return m_slept; }
    std::size_t WaitCount() const { return m_waits; }
    std::size_t MinimizeCount() const { return m_minimizeCount; }
    std::size_t CreateCount() const { return m_createCount; }
    std::size_t DestroyCount() const { return m_destroyCount; }

    // Frames presented since creation of this object, and copies of the last few (oldest
    // first); KeepFrames sets how many are kept (default 4).
    std::uint64_t FrameCount() const { return m_frameCount; }
    const std::deque<TFrame>& Frames() const { return m_frames; }
    const TFrame* LastFrame() const { return m_frames.empty() ? nullptr : &m_frames.back(); }
    void KeepFrames(std::size_t count);

protected:
    void SendMessage(const TMessage& message) override { m_queue.Send(message); }
    void Restore() override;

private:
    void PushButton(std::int32_t x, std::int32_t y, int button, bool doubleClick);

    std::uint32_t m_ticks;
    TMessageQueue m_queue;
    THook m_waitHook;
    THook m_presentHook;

    bool m_createResult = true;
    bool m_exists = false;
    bool m_shown = false;
    bool m_minimized = false;
    std::string m_title;
    std::vector<std::string> m_captions;
    std::vector<TDisplayMode> m_modes;
    std::vector<bool> m_cursorCalls;
    std::int32_t m_cursorX = 0;
    std::int32_t m_cursorY = 0;
    std::vector<std::string> m_documents;
    bool m_openResult = true;
    std::vector<std::uint32_t> m_sleeps;
    std::uint64_t m_slept = 0;
    std::size_t m_waits = 0;
    std::size_t m_minimizeCount = 0;
    std::size_t m_createCount = 0;
    std::size_t m_destroyCount = 0;

    std::uint64_t m_frameCount = 0;
    std::size_t m_keptFrames = 4;
    std::deque<TFrame> m_frames;
};

} // namespace glint
