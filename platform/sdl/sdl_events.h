// Translation of SDL events into the window messages the engine speaks: mouse messages with
// button flags and double clicks, key down / character / key up with virtual-key codes,
// Alt+key as the key-menu command, focus, minimise and restore, close. Kept apart from the
// window so that it runs on synthetic events.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/core/messages.h"

union SDL_Event;

namespace glint {

// The virtual-key code of a key, from its SDL key code (layout dependent: letters follow the
// layout) and, for keys the layout maps to something else, from its position (scan code);
// 0 for keys without one.
std::uint32_t VirtualKeyOfSdlKey(std::int32_t keyCode, std::int32_t scanCode);

// The translation keeps what single events do not tell: the buttons held, the modifier keys,
// the keys whose press went to the key menu, whether the window is minimised.
class TSdlEventTranslator {
public:
    // Appends the messages that the event stands for (none for events the engine ignores).
    //
    // Rules worth knowing:
    // - Mouse: the point is the event's (logical) point, packed as MakeMouseLParam; wParam has
    //   the MK_ flags of the buttons held after the event (a released button is no longer in
    //   it) and of Shift and Ctrl. An even click count is a double click, so a double click
    //   arrives as down, up, double click, up.
    // - Keys: WM_KEYDOWN (repeats carry kKeyDataWasDown), then WM_CHAR for Backspace (8),
    //   Tab (9), Enter (13) and Escape (27), which have no text, then WM_KEYUP. Text input
    //   becomes one WM_CHAR per UTF-16 unit.
    // - Left Alt held (without Ctrl) turns a key press into WM_SYSCOMMAND SC_KEYMENU with the
    //   key's character in lParam (Enter 13, letters as typed with Shift), Alt+F4 into
    //   SC_CLOSE; those presses send no key, character or release messages, and text typed
    //   with Alt is dropped. Right Alt stays a typing modifier (AltGr on most layouts).
    // - Focus gained / lost: WM_SETFOCUS / WM_KILLFOCUS. Minimised: WM_SYSCOMMAND SC_MINIMIZE;
    //   restored after that: SC_RESTORE. The close button and SDL_QUIT: WM_CLOSE.
    void Translate(const SDL_Event& event, std::vector<TMessage>& out);

    // Forgets the held buttons, modifiers and consumed keys (a new window).
    void Reset();

private:
    void TranslateKeyDown(const SDL_Event& event, std::vector<TMessage>& out);
    void TranslateKeyUp(const SDL_Event& event, std::vector<TMessage>& out);
    void TranslateText(const SDL_Event& event, std::vector<TMessage>& out);
    void TranslateButton(const SDL_Event& event, std::vector<TMessage>& out);
    void TranslateWindowEvent(const SDL_Event& event, std::vector<TMessage>& out);
    std::uintptr_t MouseKeyFlags() const;

    static constexpr std::size_t kScanCodes = 512;
    std::uint16_t m_modifiers = 0;      // SDL_Keymod of the last key event
    std::uintptr_t m_buttons = 0;       // MK_ button flags held
    std::bitset<kScanCodes> m_menuKeys; // pressed keys whose press went to the key menu
    bool m_minimized = false;
};

} // namespace glint
