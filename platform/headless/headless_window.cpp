/*
 * Stands in for a real window by keeping its state in plain members: calls check and change a few
 * flags, then leave their trace in lists and counters that a test reads back. Scripted input and
 * messages posted by the engine share one queue, which PeekMessage empties. Time is a counter that
 * Sleep advances at once. The wait and present hooks get the window itself, so a test can push
 * input or step the clock from inside the engine's own loop.
 */
#include "platform/headless/headless_window.h"

#include <cstring>

#include "engine/foundation/log.h"
#include "engine/foundation/utf.h"

namespace glint {
namespace {

constexpr const char* kTag = "platform";

} // namespace

// Creating an existing window succeeds without touching its title or the count. A malformed title
// becomes empty with no log line, and the title given here does not enter the caption list.
bool THeadlessWindow::Create(std::string_view title)
{
    if (m_exists) return true;
    if (!m_createResult) return false;
    m_exists = true;
    m_shown = false;
    m_minimized = false;
    m_title = IsWellFormedUtf8(title) ? std::string(title) : std::string();
    ++m_createCount;
    return true;
}

void THeadlessWindow::Destroy()
{
    // The flags change before WM_DESTROY goes out, so a further Destroy made while that message is
    // handled ends here and is not counted twice.
    if (!m_exists) return;
    m_exists = false;
    m_shown = false;
    ++m_destroyCount;
    SendMessage(TMessage{WM_DESTROY});
}

void THeadlessWindow::Show()
{
    if (m_exists) m_shown = true;
}

void THeadlessWindow::SetCaption(std::string_view utf8)
{
    if (!m_exists) return;
    m_title = utf8;
    if (!IsWellFormedUtf8(utf8)) {
        LogError(kTag, "the window caption is not well-formed UTF-8; cleared");
        m_title.clear();
    }
    // Stores the title as it ended up, so a malformed caption shows in the list as an empty entry.
    m_captions.push_back(m_title);
}

bool THeadlessWindow::SetDisplayMode(const TDisplayMode& mode)
{
    if (!m_exists) return false;
    if (!IsValidDisplaySize(mode.width, mode.height)) {
        LogError(kTag, "refused display size " + std::to_string(mode.width) + "x" +
                           std::to_string(mode.height));
        return false;
    }
    m_modes.push_back(mode);
    return true;
}

void THeadlessWindow::Minimize()
{
    // Counts transitions, not calls: two Minimize calls in a row add one until Restore clears the
    // flag.
    if (!m_exists || m_minimized) return;
    m_minimized = true;
    ++m_minimizeCount;
}

void THeadlessWindow::Restore()
{
    if (m_exists) m_minimized = false;
}

bool THeadlessWindow::PeekMessage(TMessage& message)
{
    return m_queue.Take(message);
}

void THeadlessWindow::WaitMessage()
{
    // Counted before the hook runs, so the hook sees its own wait in WaitCount.
    ++m_waits;
    if (m_queue.Empty() && m_waitHook) m_waitHook(*this);
}

void THeadlessWindow::PostMessage(const TMessage& message)
{
    m_queue.Post(message);
}

bool THeadlessWindow::GetCursorPos(std::int32_t& x, std::int32_t& y) const
{
    // Without a window the caller's x and y stay untouched, though SetCursorPos still stores
    // positions.
    if (!m_exists) return false;
    x = m_cursorX;
    y = m_cursorY;
    return true;
}

void THeadlessWindow::SetCursorPos(std::int32_t x, std::int32_t y)
{
    m_cursorX = x;
    m_cursorY = y;
}

void THeadlessWindow::SetCursorVisible(bool visible)
{
    m_cursorCalls.push_back(visible);
}

bool THeadlessWindow::Present(const std::uint32_t* pixels, std::int32_t width,
                              std::int32_t height, std::int32_t strideBytes)
{
    if (!m_exists || !IsValidFrame(pixels, width, height, strideBytes)) return false;
    // Counts the frame even when KeepFrames(0) turned copying off.
    ++m_frameCount;
    if (m_keptFrames > 0) {
        TFrame frame;
        frame.width = width;
        frame.height = height;
        frame.time = m_ticks;
        const auto rowPixels = static_cast<std::size_t>(width);
        // The stride is in bytes and may exceed the row. With width 3 and stride 16 it is 4
        // pixels, so row 1 is read from pixel 4 and stored at index 3.
        const auto stride = static_cast<std::size_t>(strideBytes) / 4;
        frame.pixels.resize(rowPixels * static_cast<std::size_t>(height));
        for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
            std::memcpy(&frame.pixels[y * rowPixels], pixels + y * stride, rowPixels * 4);
        if (m_frames.size() >= m_keptFrames) m_frames.pop_front();
        m_frames.push_back(std::move(frame));
    }
    // Runs last, so the hook already finds this frame in LastFrame.
    if (m_presentHook) m_presentHook(*this);
    return true;
}

void THeadlessWindow::KeepFrames(std::size_t count)
{
    m_keptFrames = count;
    while (m_frames.size() > m_keptFrames) m_frames.pop_front();
}

void THeadlessWindow::Sleep(std::uint32_t milliseconds)
{
    m_sleeps.push_back(milliseconds);
    // This 64-bit total keeps growing where the 32-bit clock wraps: sleeping 32 ms at 0xFFFFFFF0
    // leaves the clock at 0x10.
    m_slept += milliseconds;
    m_ticks += milliseconds;
}

bool THeadlessWindow::OpenDocument(std::string_view target)
{
    m_documents.emplace_back(target);
    return m_openResult;
}

void THeadlessWindow::PushMessage(const TMessage& message)
{
    m_queue.Post(message);
}

void THeadlessWindow::PushMouseMove(std::int32_t x, std::int32_t y, std::uintptr_t keyFlags)
{
    SetCursorPos(x, y);
    PushMessage({WM_MOUSEMOVE, keyFlags, MakeMouseLParam(x, y)});
}

void THeadlessWindow::PushButton(std::int32_t x, std::int32_t y, int button, bool doubleClick)
{
    static constexpr std::uintptr_t kFlags[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    static constexpr std::uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // Checked before the tables are indexed; a bad number moves no pointer and queues nothing.
    if (button < 0 || button > 2) {
        LogError(kTag, "no mouse button " + std::to_string(button));
        return;
    }
    const std::uintptr_t flag = kFlags[button];
    const std::uint32_t down = kDown[button];
    const std::intptr_t point = MakeMouseLParam(x, y);
    SetCursorPos(x, y);
    PushMessage({down, flag, point});
    // Win32 numbers a button's messages in a row, so down + 1 is the release and down + 2 the
    // double click. The release carries no flag because the button is already up.
    PushMessage({down + 1, 0, point});
    if (doubleClick) {
        PushMessage({down + 2, flag, point});
        PushMessage({down + 1, 0, point});
    }
}

void THeadlessWindow::PushClick(std::int32_t x, std::int32_t y, int button)
{
    PushButton(x, y, button, false);
}

void THeadlessWindow::PushDoubleClick(std::int32_t x, std::int32_t y, int button)
{
    PushButton(x, y, button, true);
}

void THeadlessWindow::PushKeyPress(std::uint32_t virtualKey, char16_t character)
{
    PushMessage({WM_KEYDOWN, virtualKey, kKeyDataRepeatOne});
    if (character != 0) PushMessage({WM_CHAR, character, kKeyDataRepeatOne});
    PushMessage({WM_KEYUP, virtualKey, kKeyDataUp});
}

void THeadlessWindow::PushText(std::string_view utf8)
{
    // A character beyond the basic plane arrives as two messages, one per surrogate.
    for (const char16_t unit : Utf8ToUtf16(utf8)) PushMessage({WM_CHAR, unit, kKeyDataRepeatOne});
}

void THeadlessWindow::PushAltKey(char16_t character)
{
    PushMessage({WM_SYSCOMMAND, SC_KEYMENU, static_cast<std::intptr_t>(character)});
}

} // namespace glint
