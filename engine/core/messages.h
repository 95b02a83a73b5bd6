// The window messages the engine and the game code speak: the Win32 message, command, button
// flag and virtual-key numbers as named constants, the message record, and the small helpers
// that pack and unpack message parameters. Every platform produces exactly these messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace glint {

// One window message. wParam and lParam carry what the message defines (see the helpers
// below); result is the handler's answer, as a window procedure would return it.
struct TMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::intptr_t result = 0;

    friend bool operator==(const TMessage&, const TMessage&) = default;
};

// Message numbers.
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_ENDSESSION = 0x0016;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr std::uint32_t WM_MOUSEFIRST = WM_MOUSEMOVE;
inline constexpr std::uint32_t WM_MOUSELAST = WM_MBUTTONDBLCLK;

// WM_SYSCOMMAND commands (wParam; the low four bits are not part of the command).
inline constexpr std::uintptr_t SC_MINIMIZE = 0xF020;
inline constexpr std::uintptr_t SC_CLOSE = 0xF060;
inline constexpr std::uintptr_t SC_KEYMENU = 0xF100;
inline constexpr std::uintptr_t SC_RESTORE = 0xF120;
inline constexpr std::uintptr_t kSysCommandMask = 0xFFF0;

// Mouse key flags (wParam of the mouse messages): buttons held and modifier keys down.
inline constexpr std::uintptr_t MK_LBUTTON = 0x0001;
inline constexpr std::uintptr_t MK_RBUTTON = 0x0002;
inline constexpr std::uintptr_t MK_SHIFT = 0x0004;
inline constexpr std::uintptr_t MK_CONTROL = 0x0008;
inline constexpr std::uintptr_t MK_MBUTTON = 0x0010;
inline constexpr std::uintptr_t MK_XBUTTON1 = 0x0020;
inline constexpr std::uintptr_t MK_XBUTTON2 = 0x0040;

// Key data (lParam of the key and character messages): a repeat count of 1 in the low word,
// bit 29 for Alt held (as the engine passes it with the key-menu character), bit 30 for "the
// key was already down" and bit 31 for a release.
inline constexpr std::intptr_t kKeyDataRepeatOne = 0x00000001;
inline constexpr std::intptr_t kKeyDataAlt = 0x20000000;
inline constexpr std::intptr_t kKeyDataWasDown = 0x40000000;
inline constexpr std::intptr_t kKeyDataReleased = static_cast<std::intptr_t>(0x80000000u);
// The key data of a WM_KEYUP.
inline constexpr std::intptr_t kKeyDataUp =
    kKeyDataRepeatOne | kKeyDataWasDown | kKeyDataReleased;

// Virtual-key codes (wParam of WM_KEYDOWN and WM_KEYUP).
inline constexpr std::uint32_t VK_BACK = 0x08;
inline constexpr std::uint32_t VK_TAB = 0x09;
inline constexpr std::uint32_t VK_CLEAR = 0x0C;
inline constexpr std::uint32_t VK_RETURN = 0x0D;
inline constexpr std::uint32_t VK_SHIFT = 0x10;
inline constexpr std::uint32_t VK_CONTROL = 0x11;
inline constexpr std::uint32_t VK_MENU = 0x12; // Alt
inline constexpr std::uint32_t VK_PAUSE = 0x13;
inline constexpr std::uint32_t VK_CAPITAL = 0x14;
inline constexpr std::uint32_t VK_ESCAPE = 0x1B;
inline constexpr std::uint32_t VK_SPACE = 0x20;
inline constexpr std::uint32_t VK_PRIOR = 0x21; // Page Up
inline constexpr std::uint32_t VK_NEXT = 0x22;  // Page Down
inline constexpr std::uint32_t VK_END = 0x23;
inline constexpr std::uint32_t VK_HOME = 0x24;
inline constexpr std::uint32_t VK_LEFT = 0x25;
inline constexpr std::uint32_t VK_UP = 0x26;
inline constexpr std::uint32_t VK_RIGHT = 0x27;
inline constexpr std::uint32_t VK_DOWN = 0x28;
inline constexpr std::uint32_t VK_SNAPSHOT = 0x2C; // Print Screen
inline constexpr std::uint32_t VK_INSERT = 0x2D;
inline constexpr std::uint32_t VK_DELETE = 0x2E;
// Digits and letters are their ASCII codes, letters upper case.
inline constexpr std::uint32_t VK_0 = '0';
inline constexpr std::uint32_t VK_1 = '1';
inline constexpr std::uint32_t VK_2 = '2';
inline constexpr std::uint32_t VK_3 = '3';
inline constexpr std::uint32_t VK_4 = '4';
inline constexpr std::uint32_t VK_5 = '5';
inline constexpr std::uint32_t VK_6 = '6';
inline constexpr std::uint32_t VK_7 = '7';
inline constexpr std::uint32_t VK_8 = '8';
inline constexpr std::uint32_t VK_9 = '9';
inline constexpr std::uint32_t VK_A = 'A';
inline constexpr std::uint32_t VK_B = 'B';
inline constexpr std::uint32_t VK_C = 'C';
inline constexpr std::uint32_t VK_D = 'D';
inline constexpr std::uint32_t VK_E = 'E';
inline constexpr std::uint32_t VK_F = 'F';
inline constexpr std::uint32_t VK_G = 'G';
inline constexpr std::uint32_t VK_H = 'H';
inline constexpr std::uint32_t VK_I = 'I';
inline constexpr std::uint32_t VK_J = 'J';
inline constexpr std::uint32_t VK_K = 'K';
inline constexpr std::uint32_t VK_L = 'L';
inline constexpr std::uint32_t VK_M = 'M';
inline constexpr std::uint32_t VK_N = 'N';
inline constexpr std::uint32_t VK_O = 'O';
inline constexpr std::uint32_t VK_P = 'P';
inline constexpr std::uint32_t VK_Q = 'Q';
inline constexpr std::uint32_t VK_R = 'R';
inline constexpr std::uint32_t VK_S = 'S';
inline constexpr std::uint32_t VK_T = 'T';
inline constexpr std::uint32_t VK_U = 'U';
inline constexpr std::uint32_t VK_V = 'V';
inline constexpr std::uint32_t VK_W = 'W';
inline constexpr std::uint32_t VK_X = 'X';
inline constexpr std::uint32_t VK_Y = 'Y';
inline constexpr std::uint32_t VK_Z = 'Z';
inline constexpr std::uint32_t VK_LWIN = 0x5B;
inline constexpr std::uint32_t VK_RWIN = 0x5C;
inline constexpr std::uint32_t VK_APPS = 0x5D;
inline constexpr std::uint32_t VK_NUMPAD0 = 0x60; // VK_NUMPAD1 .. VK_NUMPAD9 follow
inline constexpr std::uint32_t VK_MULTIPLY = 0x6A;
inline constexpr std::uint32_t VK_ADD = 0x6B;
inline constexpr std::uint32_t VK_SEPARATOR = 0x6C;
inline constexpr std::uint32_t VK_SUBTRACT = 0x6D;
inline constexpr std::uint32_t VK_DECIMAL = 0x6E;
inline constexpr std::uint32_t VK_DIVIDE = 0x6F;
inline constexpr std::uint32_t VK_F1 = 0x70; // VK_F2 .. VK_F24 follow
inline constexpr std::uint32_t VK_F2 = 0x71;
inline constexpr std::uint32_t VK_F3 = 0x72;
inline constexpr std::uint32_t VK_F4 = 0x73;
inline constexpr std::uint32_t VK_F5 = 0x74;
inline constexpr std::uint32_t VK_F6 = 0x75;
inline constexpr std::uint32_t VK_F7 = 0x76;
inline constexpr std::uint32_t VK_F8 = 0x77;
inline constexpr std::uint32_t VK_F9 = 0x78;
inline constexpr std::uint32_t VK_F10 = 0x79;
inline constexpr std::uint32_t VK_F11 = 0x7A;
inline constexpr std::uint32_t VK_F12 = 0x7B;
inline constexpr std::uint32_t VK_F24 = 0x87;
inline constexpr std::uint32_t VK_NUMLOCK = 0x90;
inline constexpr std::uint32_t VK_SCROLL = 0x91;
// The punctuation keys of a US layout.
inline constexpr std::uint32_t VK_OEM_1 = 0xBA;      // ; :
inline constexpr std::uint32_t VK_OEM_PLUS = 0xBB;   // = +
inline constexpr std::uint32_t VK_OEM_COMMA = 0xBC;  // , <
inline constexpr std::uint32_t VK_OEM_MINUS = 0xBD;  // - _
inline constexpr std::uint32_t VK_OEM_PERIOD = 0xBE; // . >
inline constexpr std::uint32_t VK_OEM_2 = 0xBF;      // / ?
inline constexpr std::uint32_t VK_OEM_3 = 0xC0;      // ` ~
inline constexpr std::uint32_t VK_OEM_4 = 0xDB;      // [ {
inline constexpr std::uint32_t VK_OEM_5 = 0xDC;      // backslash |
inline constexpr std::uint32_t VK_OEM_6 = 0xDD;      // ] }
inline constexpr std::uint32_t VK_OEM_7 = 0xDE;      // ' "
inline constexpr std::uint32_t VK_OEM_102 = 0xE2;    // the extra key left of Z on ISO keyboards

// Mouse messages carry the client point as (y << 16 | x), each an unsigned 16-bit value; a
// point left of or above the client area (mouse captured) wraps, as it does on the original
// platform, and the receiver reads the words back unsigned.
constexpr std::intptr_t MakeMouseLParam(std::int32_t x, std::int32_t y) noexcept
{
    const std::uint32_t low = static_cast<std::uint16_t>(x);
    const std::uint32_t high = static_cast<std::uint16_t>(y);
    return static_cast<std::intptr_t>((high << 16) | low);
}
constexpr std::uint16_t LoWord(std::intptr_t value) noexcept
{
    return static_cast<std::uint16_t>(static_cast<std::uintptr_t>(value) & 0xFFFFu);
}
constexpr std::uint16_t HiWord(std::intptr_t value) noexcept
{
    return static_cast<std::uint16_t>((static_cast<std::uintptr_t>(value) >> 16) & 0xFFFFu);
}

constexpr bool IsMouseMessage(std::uint32_t message) noexcept
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// The command of a WM_SYSCOMMAND message.
constexpr std::uintptr_t SysCommandOf(const TMessage& message) noexcept
{
    return message.wParam & kSysCommandMask;
}

// The waiting messages of a window: messages sent by the window itself (the destroy that
// follows a close, the close that a close command asks for) come before everything posted,
// as they would be handled at once on the original platform.
class TMessageQueue {
public:
    void Post(const TMessage& message) { m_posted.push_back(message); }
    void Send(const TMessage& message) { m_sent.push_back(message); }
    template <class Messages>
    void PostAll(const Messages& messages)
    {
        for (const TMessage& message : messages) m_posted.push_back(message);
    }

    // The next message, or false when none waits.
    bool Take(TMessage& message)
    {
        std::deque<TMessage>& from = m_sent.empty() ? m_posted : m_sent;
        if (from.empty()) return false;
        message = from.front();
        from.pop_front();
        return true;
    }
    bool Empty() const noexcept { return m_sent.empty() && m_posted.empty(); }
    std::size_t Size() const noexcept { return m_sent.size() + m_posted.size(); }
    void Clear()
    {
        m_sent.clear();
        m_posted.clear();
    }

private:
    std::deque<TMessage> m_sent;
    std::deque<TMessage> m_posted;
};

} // namespace glint
