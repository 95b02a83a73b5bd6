/*
 * Turns SDL events into Win32-style messages, appended to a list the caller owns. Translate picks
 * a handler by event type, and key handlers find a virtual key by the character the layout gives,
 * then by the key's position. The translator remembers modifiers, held buttons, keys pressed under
 * left Alt and the minimised state, because later events depend on earlier ones. Events must
 * therefore be fed in the order SDL delivered them: text is judged by the modifiers of the last
 * key event, and a release by how its press was handled.
 */
#include "platform/sdl/sdl_events.h"

#include <cstring>
#include <string_view>

#include <SDL.h>

#include "engine/foundation/utf.h"

namespace glint {
namespace {

// Win32 has no named constants for letter keys; their codes are the capital ASCII letters.
constexpr std::uint32_t kLetterVk = 'A';

// Maps a physical key position, named as on a US keyboard, to a virtual key, or 0 when there is
// none. The range checks work because both numberings run consecutively inside each range: the
// third letter position gives 'A' + 2 = 'C'.
std::uint32_t VirtualKeyOfScanCode(std::int32_t scanCode)
{
    if (scanCode >= SDL_SCANCODE_A && scanCode <= SDL_SCANCODE_Z)
        return kLetterVk + static_cast<std::uint32_t>(scanCode - SDL_SCANCODE_A);
    // SDL places 0 after 9, whereas Win32 places it before 1, so 0 has its own case in the switch.
    // The keypad digits below follow the same pattern.
    if (scanCode >= SDL_SCANCODE_1 && scanCode <= SDL_SCANCODE_9)
        return VK_1 + static_cast<std::uint32_t>(scanCode - SDL_SCANCODE_1);
    if (scanCode >= SDL_SCANCODE_F1 && scanCode <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<std::uint32_t>(scanCode - SDL_SCANCODE_F1);
    // SDL's codes for F13 and up do not follow F12, but the virtual keys do: F14 gives VK_F1 + 12
    // + 1.
    if (scanCode >= SDL_SCANCODE_F13 && scanCode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + static_cast<std::uint32_t>(scanCode - SDL_SCANCODE_F13);
    if (scanCode >= SDL_SCANCODE_KP_1 && scanCode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<std::uint32_t>(scanCode - SDL_SCANCODE_KP_1);
    switch (scanCode) {
    case SDL_SCANCODE_0: return VK_0;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    // The extra key of ISO keyboards shares the backslash key's code.
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    // Same code as the main Enter, so a key message does not tell the two apart.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
    case SDL_SCANCODE_CLEAR: return VK_CLEAR;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // Left and right modifiers merge into one code; the two GUI keys stay distinct.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

// The key-menu character of a key pressed with Alt: what the key types (letters with Shift and
// Caps Lock applied), Enter as 13; 0 for keys that type nothing.
std::uint32_t MenuCharacter(std::int32_t keyCode, std::int32_t scanCode, std::uint16_t modifiers)
{
    // Keypad Enter has its own SDL key code outside ASCII, which would end as 0 below, so it is
    // recognised by position.
    if (scanCode == SDL_SCANCODE_KP_ENTER) return '\r';
    if (keyCode >= 'a' && keyCode <= 'z') {
        const bool shift = (modifiers & KMOD_SHIFT) != 0;
        const bool caps = (modifiers & KMOD_CAPS) != 0;
        // Shift and Caps Lock cancel each other: 'a' gives 'A' with either one and 'a' with both.
        return static_cast<std::uint32_t>(shift != caps ? keyCode - 'a' + 'A' : keyCode);
    }
    // These lie below the space character, so the printable range further down would miss them.
    switch (keyCode) {
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_RETURN:
    case SDLK_ESCAPE: return static_cast<std::uint32_t>(keyCode);
    default: break;
    }
    // Shift is not applied here: Alt+Shift+1 still gives '1'. Stopping before 0x7F leaves out
    // Delete.
    if (keyCode >= ' ' && keyCode < 0x7F) return static_cast<std::uint32_t>(keyCode);
    return 0;
}

// True for left Alt without Ctrl. Right Alt is left out so that AltGr combinations keep typing
// characters, and Ctrl+Alt combinations go through as ordinary keys.
bool IsMenuAlt(std::uint16_t modifiers)
{
    return (modifiers & KMOD_LALT) != 0 && (modifiers & KMOD_CTRL) == 0;
}

// For these four the virtual key equals the control character (8, 9, 13, 27), which lets
// TranslateKeyDown send the same number in both messages.
bool HasCharacterMessage(std::uint32_t virtualKey)
{
    return virtualKey == VK_BACK || virtualKey == VK_TAB || virtualKey == VK_RETURN ||
           virtualKey == VK_ESCAPE;
}

} // namespace

// Tries the character first so that shortcuts follow the user's layout: on a French keyboard the
// key in the US Q position gives 'A'. Where the digit row types other characters, such as '&', the
// lookup falls through to the position and still gives VK_1. Answers 0 for an unknown key.
std::uint32_t VirtualKeyOfSdlKey(std::int32_t keyCode, std::int32_t scanCode)
{
    if (keyCode >= 'a' && keyCode <= 'z')
        return kLetterVk + static_cast<std::uint32_t>(keyCode - 'a');
    // Digit key codes and digit virtual keys are both the ASCII value.
    if (keyCode >= '0' && keyCode <= '9') return static_cast<std::uint32_t>(keyCode);
    switch (keyCode) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case ';': return VK_OEM_1;
    case '=':
    case '+': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    default: break;
    }
    // Keys without a character of their own (arrows, F-keys, the keypad, modifiers) and keys
    // that the layout gives a character beyond these: by position.
    return VirtualKeyOfScanCode(scanCode);
}

// After this, the release of a key that was pressed under Alt is no longer swallowed and comes out
// as an ordinary WM_KEYUP.
void TSdlEventTranslator::Reset()
{
    m_modifiers = 0;
    m_buttons = 0;
    m_menuKeys.reset();
    m_minimized = false;
}

// Combines the buttons, already stored as MK_ bits, with the modifiers of the last key event,
// since SDL's mouse events carry none.
std::uintptr_t TSdlEventTranslator::MouseKeyFlags() const
{
    std::uintptr_t flags = m_buttons;
    if (m_modifiers & KMOD_SHIFT) flags |= MK_SHIFT;
    if (m_modifiers & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// Appends to out without clearing it. One event may add nothing, one message or several.
void TSdlEventTranslator::Translate(const SDL_Event& event, std::vector<TMessage>& out)
{
    switch (event.type) {
    case SDL_KEYDOWN: TranslateKeyDown(event, out); break;
    case SDL_KEYUP: TranslateKeyUp(event, out); break;
    case SDL_TEXTINPUT: TranslateText(event, out); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event, out); break;
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& motion = event.motion;
        // Rebuilt from SDL's own state on each move, so a button whose release never arrived does
        // not stay held past the next motion.
        m_buttons = 0;
        if (motion.state & SDL_BUTTON_LMASK) m_buttons |= MK_LBUTTON;
        if (motion.state & SDL_BUTTON_RMASK) m_buttons |= MK_RBUTTON;
        if (motion.state & SDL_BUTTON_MMASK) m_buttons |= MK_MBUTTON;
        if (motion.state & SDL_BUTTON_X1MASK) m_buttons |= MK_XBUTTON1;
        if (motion.state & SDL_BUTTON_X2MASK) m_buttons |= MK_XBUTTON2;
        out.push_back({WM_MOUSEMOVE, MouseKeyFlags(), MakeMouseLParam(motion.x, motion.y)});
        break;
    }
    case SDL_WINDOWEVENT: TranslateWindowEvent(event, out); break;
    // The close button is a window event; SDL_QUIT comes from SIGINT or SIGTERM (or the
    // session ending), which asks no question.
    case SDL_QUIT: out.push_back({WM_ENDSESSION, 1}); break;
    default: break;
    }
}

void TSdlEventTranslator::TranslateKeyDown(const SDL_Event& event, std::vector<TMessage>& out)
{
    const SDL_Keysym& key = event.key.keysym;
    // Stored before the early returns, because text and mouse messages rely on it even when this
    // key produces nothing.
    m_modifiers = key.mod;
    const auto scanCode = static_cast<std::int32_t>(key.scancode);
    if (scanCode == SDL_SCANCODE_LALT) return; // the key-menu modifier types nothing itself
    if (IsMenuAlt(key.mod)) {
        // A held Alt+key repeats nothing: Alt+Enter must not toggle full screen over and over.
        if (event.key.repeat) return;
        // Marked before the character is looked up, so a key that yields no menu command still has
        // its release swallowed.
        if (scanCode >= 0 && static_cast<std::size_t>(scanCode) < kScanCodes)
            m_menuKeys.set(static_cast<std::size_t>(scanCode));
        // Alt+F4 becomes the close command and must be tested before the key-menu path.
        if (VirtualKeyOfSdlKey(key.sym, scanCode) == VK_F4) {
            out.push_back({WM_SYSCOMMAND, SC_CLOSE});
            return;
        }
        const std::uint32_t character = MenuCharacter(key.sym, scanCode, key.mod);
        if (character != 0)
            out.push_back({WM_SYSCOMMAND, SC_KEYMENU, static_cast<std::intptr_t>(character)});
        return;
    }
    const std::uint32_t virtualKey = VirtualKeyOfSdlKey(key.sym, scanCode);
    if (virtualKey == 0) return;
    const std::intptr_t data = kKeyDataRepeatOne | (event.key.repeat ? kKeyDataWasDown : 0);
    out.push_back({WM_KEYDOWN, virtualKey, data});
    // These keys type a control character that SDL sends no text for.
    if (HasCharacterMessage(virtualKey)) out.push_back({WM_CHAR, virtualKey, data});
}

void TSdlEventTranslator::TranslateKeyUp(const SDL_Event& event, std::vector<TMessage>& out)
{
    const SDL_Keysym& key = event.key.keysym;
    m_modifiers = key.mod;
    const auto scanCode = static_cast<std::int32_t>(key.scancode);
    // Matches the release to its press by the mark, not by the current modifiers, as Alt may be
    // let go first. With Alt down, Enter down, Alt up, Enter up, the last event would otherwise
    // give a WM_KEYUP that had no WM_KEYDOWN.
    if (scanCode >= 0 && static_cast<std::size_t>(scanCode) < kScanCodes &&
        m_menuKeys.test(static_cast<std::size_t>(scanCode))) {
        m_menuKeys.reset(static_cast<std::size_t>(scanCode));
        return;
    }
    if (scanCode == SDL_SCANCODE_LALT) return;
    const std::uint32_t virtualKey = VirtualKeyOfSdlKey(key.sym, scanCode);
    if (virtualKey == 0) return;
    out.push_back({WM_KEYUP, virtualKey, kKeyDataUp});
}

void TSdlEventTranslator::TranslateText(const SDL_Event& event, std::vector<TMessage>& out)
{
    if (IsMenuAlt(m_modifiers)) return; // that press already went to the key menu
    const char* text = event.text.text;
    // The length is capped at the size of SDL's fixed array, so the view stays inside it even
    // without a terminator.
    const std::string_view utf8(text, strnlen(text, sizeof(event.text.text)));
    for (const char16_t unit : Utf8ToUtf16(utf8))
        out.push_back({WM_CHAR, static_cast<std::uintptr_t>(unit), kKeyDataRepeatOne});
}

void TSdlEventTranslator::TranslateButton(const SDL_Event& event, std::vector<TMessage>& out)
{
    const SDL_MouseButtonEvent& button = event.button;
    std::uintptr_t flag = 0;
    std::uint32_t downMessage = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT: flag = MK_LBUTTON; downMessage = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: flag = MK_RBUTTON; downMessage = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: flag = MK_MBUTTON; downMessage = WM_MBUTTONDOWN; break;
    // The extra buttons leave downMessage at 0, which later means that no message is sent.
    case SDL_BUTTON_X1: flag = MK_XBUTTON1; break;
    case SDL_BUTTON_X2: flag = MK_XBUTTON2; break;
    default: return;
    }
    std::uint32_t message = 0;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // The flags change before the message is built: a press includes its own button, a release
        // no longer does, as in Win32.
        m_buttons |= flag;
        // Every second click of a series is the double click; a third click is a plain press
        // again, as the Win32 double-click rule has it.
        const bool doubleClick = button.clicks > 0 && button.clicks % 2 == 0;
        message = doubleClick ? downMessage + 2 : downMessage;
    } else {
        m_buttons &= ~flag;
        message = downMessage + 1;
    }
    if (downMessage == 0) return; // extra buttons only change the flags
    out.push_back({message, MouseKeyFlags(), MakeMouseLParam(button.x, button.y)});
}

void TSdlEventTranslator::TranslateWindowEvent(const SDL_Event& event, std::vector<TMessage>& out)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: out.push_back({WM_CLOSE}); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({WM_SETFOCUS}); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({WM_KILLFOCUS}); break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flag pairs the two commands: repeated minimise events give one SC_MINIMIZE until a
        // restore clears it.
        if (!m_minimized) {
            m_minimized = true;
            out.push_back({WM_SYSCOMMAND, SC_MINIMIZE});
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // Restored also ends a maximised or full-screen state; only the end of a minimise
        // counts here.
        if (m_minimized) {
            m_minimized = false;
            out.push_back({WM_SYSCOMMAND, SC_RESTORE});
        }
        break;
    default: break;
    }
}

} // namespace glint
