/*
 * Feeds hand-made SDL events to the translator and compares the Windows-style messages that come
 * out. Small builders fill in the events, so neither a window nor SDL's event queue is involved.
 * Most checks are table rows, each a sequence of events run through one new translator; the
 * sequence matters, because the translator remembers held buttons, modifier keys, keys pressed
 * under Alt and whether the window is minimised. Separate tests cover the key code mapping, which
 * needs no translator, and Reset, which clears that memory.
 */
#include "platform/sdl/sdl_events.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "message_printer.h"

namespace glint {
namespace {

// mod is the modifier state SDL reports with the key event itself. The tests set it by hand, so a
// row can give Alt as held without an earlier Alt press.
SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode scanCode, Uint16 mod = KMOD_NONE,
              Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scanCode;
    event.key.keysym.mod = mod;
    return event;
}
SDL_Event Down(SDL_Keycode sym, SDL_Scancode scanCode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    return Key(true, sym, scanCode, mod, repeat);
}
SDL_Event Up(SDL_Keycode sym, SDL_Scancode scanCode, Uint16 mod = KMOD_NONE)
{
    return Key(false, sym, scanCode, mod);
}
// The text is UTF-8, as SDL delivers it, and is cut to one byte less than the event's fixed
// buffer.
SDL_Event Text(const std::string& utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    utf8.copy(event.text.text, sizeof(event.text.text) - 1);
    return event;
}
// clicks is SDL's running count for presses in quick succession: 1 for a single click, 2 for the
// second press of a double click, and so on.
SDL_Event Button(bool down, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}
// state is a mask of held buttons such as SDL_BUTTON_LMASK, not a button number as in Button.
SDL_Event Motion(Uint32 state, Sint32 x, Sint32 y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}
SDL_Event Window(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}
// For events whose type alone decides the outcome; the other fields are not set.
SDL_Event Of(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

constexpr std::intptr_t kDown = kKeyDataRepeatOne;
// An auto-repeated press differs from the first one only by the was-down bit. The same values are
// expected on WM_CHAR, which takes over the key data of its press.
constexpr std::intptr_t kRepeat = kKeyDataRepeatOne | kKeyDataWasDown;
constexpr std::intptr_t kUp = kKeyDataUp;
// x goes into the low 16 bits and y into the high ones.
constexpr std::intptr_t P(int x, int y) { return MakeMouseLParam(x, y); }

// events is one continuous session, and expected lists everything it produces; an empty list means
// the events must be swallowed.
struct TranslationCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<TMessage> expected;
};

void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.name; }

class SdlTranslationTest : public testing::TestWithParam<TranslationCase> {};

TEST_P(SdlTranslationTest, GivesTheMessagesTheEngineHandles)
{
    // A new translator for each row, so a button or key left down in one case cannot colour the
    // next.
    TSdlEventTranslator translator;
    std::vector<TMessage> messages;
    // Translate appends to the vector and may add no message, one or several per event, so only
    // the total is compared.
    for (const SDL_Event& event : GetParam().events) translator.Translate(event, messages);
    EXPECT_EQ(messages, GetParam().expected);
}

// Even click counts give DBLCLK and odd ones a plain DOWN: 2, 3, 4 become double, down, double.
// The middle press there also shows MK_RBUTTON, as no right release was sent. Extra buttons have
// no message of their own but do appear in the flags of later ones. Button events carry no
// modifiers, so Shift and Ctrl come from the earlier key events, whereas a move takes its buttons
// from its own state mask. Coordinates wrap to 16 bits: 70000 becomes 4464, and -1 becomes 0xFFFF.
const TranslationCase kMouseCases[] = {
    {"LeftClick",
     {Button(true, SDL_BUTTON_LEFT, 1, 10, 20), Button(false, SDL_BUTTON_LEFT, 1, 10, 20)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, P(10, 20)}, {WM_LBUTTONUP, 0, P(10, 20)}}},
    {"RightAndMiddleClicks",
     {Button(true, SDL_BUTTON_RIGHT, 1, 1, 2), Button(false, SDL_BUTTON_RIGHT, 1, 1, 2),
      Button(true, SDL_BUTTON_MIDDLE, 1, 3, 4), Button(false, SDL_BUTTON_MIDDLE, 1, 3, 4)},
     {{WM_RBUTTONDOWN, MK_RBUTTON, P(1, 2)}, {WM_RBUTTONUP, 0, P(1, 2)},
      {WM_MBUTTONDOWN, MK_MBUTTON, P(3, 4)}, {WM_MBUTTONUP, 0, P(3, 4)}}},
    {"DoubleClickIsDownUpDoubleUp",
     {Button(true, SDL_BUTTON_LEFT, 1, 5, 5), Button(false, SDL_BUTTON_LEFT, 1, 5, 5),
      Button(true, SDL_BUTTON_LEFT, 2, 5, 5), Button(false, SDL_BUTTON_LEFT, 2, 5, 5)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, P(5, 5)}, {WM_LBUTTONUP, 0, P(5, 5)},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, P(5, 5)}, {WM_LBUTTONUP, 0, P(5, 5)}}},
    {"ThirdClickIsAPlainPressAgain",
     {Button(true, SDL_BUTTON_RIGHT, 2, 0, 0), Button(true, SDL_BUTTON_RIGHT, 3, 0, 0),
      Button(true, SDL_BUTTON_MIDDLE, 4, 0, 0)},
     {{WM_RBUTTONDBLCLK, MK_RBUTTON, P(0, 0)}, {WM_RBUTTONDOWN, MK_RBUTTON, P(0, 0)},
      {WM_MBUTTONDBLCLK, MK_RBUTTON | MK_MBUTTON, P(0, 0)}}},
    {"FlagsNameEveryButtonStillHeld",
     {Button(true, SDL_BUTTON_LEFT, 1, 0, 0), Button(true, SDL_BUTTON_X1, 1, 0, 0),
      Button(true, SDL_BUTTON_RIGHT, 1, 0, 0), Button(false, SDL_BUTTON_LEFT, 1, 0, 0),
      Button(false, SDL_BUTTON_X1, 1, 0, 0), Button(false, SDL_BUTTON_RIGHT, 1, 0, 0)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, P(0, 0)},
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_XBUTTON1, P(0, 0)},
      {WM_LBUTTONUP, MK_RBUTTON | MK_XBUTTON1, P(0, 0)},
      {WM_RBUTTONUP, 0, P(0, 0)}}},
    {"ShiftAndCtrlJoinTheFlags",
     {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
      Down(SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_LSHIFT | KMOD_RCTRL),
      Button(true, SDL_BUTTON_LEFT, 1, 7, 8)},
     {{WM_KEYDOWN, VK_SHIFT, kDown}, {WM_KEYDOWN, VK_CONTROL, kDown},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, P(7, 8)}}},
    {"MoveCarriesTheButtonState",
     {Motion(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_X2MASK, 639, 479), Motion(0, 1, 1)},
     {{WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON | MK_XBUTTON2, P(639, 479)},
      {WM_MOUSEMOVE, 0, P(1, 1)}}},
    {"PointsAreUnsigned16BitWords",
     {Motion(0, -1, -2), Motion(0, 70000, 3)},
     {{WM_MOUSEMOVE, 0, 0xFFFEFFFF}, {WM_MOUSEMOVE, 0, (3 << 16) | (70000 & 0xFFFF)}}},
    {"WheelAndExtraButtonsAloneSendNothing",
     {Of(SDL_MOUSEWHEEL), Button(true, SDL_BUTTON_X2, 1, 0, 0),
      Button(false, SDL_BUTTON_X2, 1, 0, 0)},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Mouse, SdlTranslationTest, testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Printable characters come from text events, but Backspace, Tab, Enter and Escape send no text in
// SDL, so their WM_CHAR is made from the press, again on each repeat. With left Alt a key turns
// into one SC_KEYMENU command: its repeats, its text and its release are dropped, even if Alt is
// let go first. A key pressed before Alt still gets its WM_KEYUP, or the engine would believe it
// held. Right Alt and Ctrl+Alt type normally, because layouts use them for characters such as @.
// One bad byte discards the whole text event.
const TranslationCase kKeyCases[] = {
    {"LetterIsDownCharUp",
     {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Up(SDLK_a, SDL_SCANCODE_A)},
     {{WM_KEYDOWN, VK_A, kDown}, {WM_CHAR, 'a', kDown}, {WM_KEYUP, VK_A, kUp}}},
    {"BackspaceTabEnterEscapeTypeTheirControlCharacters",
     {Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), Up(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
      Down(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT), Up(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT),
      Down(SDLK_RETURN, SDL_SCANCODE_RETURN), Up(SDLK_RETURN, SDL_SCANCODE_RETURN),
      Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Up(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
      Down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), Up(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)},
     {{WM_KEYDOWN, VK_BACK, kDown}, {WM_CHAR, 8, kDown}, {WM_KEYUP, VK_BACK, kUp},
      {WM_KEYDOWN, VK_TAB, kDown}, {WM_CHAR, 9, kDown}, {WM_KEYUP, VK_TAB, kUp},
      {WM_KEYDOWN, VK_RETURN, kDown}, {WM_CHAR, 13, kDown}, {WM_KEYUP, VK_RETURN, kUp},
      {WM_KEYDOWN, VK_ESCAPE, kDown}, {WM_CHAR, 27, kDown}, {WM_KEYUP, VK_ESCAPE, kUp},
      {WM_KEYDOWN, VK_RETURN, kDown}, {WM_CHAR, 13, kDown}, {WM_KEYUP, VK_RETURN, kUp}}},
    {"HeldKeyRepeatsWithWasDown",
     {Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
      Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 1)},
     {{WM_KEYDOWN, VK_BACK, kDown}, {WM_CHAR, 8, kDown},
      {WM_KEYDOWN, VK_BACK, kRepeat}, {WM_CHAR, 8, kRepeat}}},
    {"TextBecomesUtf16Units",
     {Text("\xC3\xA9"), Text("\xE6\x97\xA5\xE6\x9C\xAC"), Text("\xF0\x9F\x98\x80")},
     {{WM_CHAR, 0xE9, kDown}, {WM_CHAR, 0x65E5, kDown}, {WM_CHAR, 0x672C, kDown},
      {WM_CHAR, 0xD83D, kDown}, {WM_CHAR, 0xDE00, kDown}}},
    {"MalformedTextTypesNothing", {Text("\xC3"), Text("a\xFF")}, {}},
    {"AltEnterIsTheKeyMenuWithCharacter13",
     {Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
      Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
      Up(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), Up(SDLK_LALT, SDL_SCANCODE_LALT)},
     {{WM_SYSCOMMAND, SC_KEYMENU, 13}}},
    {"HeldAltEnterTogglesOnce",
     {Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
      Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1),
      Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1)},
     {{WM_SYSCOMMAND, SC_KEYMENU, 13}}},
    {"AltLetterGivesItsCharacterAndDropsItsText",
     {Down(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Text("x"), Up(SDLK_x, SDL_SCANCODE_X, KMOD_LALT),
      Down(SDLK_x, SDL_SCANCODE_X, KMOD_LALT | KMOD_LSHIFT), Text("X")},
     {{WM_SYSCOMMAND, SC_KEYMENU, 'x'}, {WM_SYSCOMMAND, SC_KEYMENU, 'X'}}},
    {"AltF4IsTheCloseCommand",
     {Down(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), Up(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)},
     {{WM_SYSCOMMAND, SC_CLOSE, 0}}},
    {"AltWithAKeyThatTypesNothingSendsNothing",
     {Down(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT), Up(SDLK_LEFT, SDL_SCANCODE_LEFT)},
     {}},
    {"KeyPressedBeforeAltStillGetsItsRelease",
     {Down(SDLK_b, SDL_SCANCODE_B), Down(SDLK_b, SDL_SCANCODE_B, KMOD_LALT, 1),
      Up(SDLK_b, SDL_SCANCODE_B, KMOD_LALT)},
     {{WM_KEYDOWN, VK_B, kDown}, {WM_KEYUP, VK_B, kUp}}},
    {"RightAltAndCtrlAltTypeLikeAltGr",
     {Down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT),
      Down(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), Text("@"),
      Down(SDLK_e, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_LALT), Text("\xE2\x82\xAC")},
     {{WM_KEYDOWN, VK_MENU, kDown}, {WM_KEYDOWN, VK_Q, kDown}, {WM_CHAR, '@', kDown},
      {WM_KEYDOWN, VK_E, kDown}, {WM_CHAR, 0x20AC, kDown}}},
};
// The prefix Keys keeps these tests apart from the mouse and window tables, which run through the
// same test body.
INSTANTIATE_TEST_SUITE_P(Keys, SdlTranslationTest, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Minimise and restore are reported only when the state changes, so the doubled events give one
// command each. The close button asks with WM_CLOSE, while SDL_QUIT becomes WM_ENDSESSION with
// wParam 1.
const TranslationCase kWindowCases[] = {
    {"FocusGainedAndLost",
     {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
     {{WM_SETFOCUS}, {WM_KILLFOCUS}}},
    {"MinimiseAndRestoreAreSystemCommands",
     {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_MINIMIZED),
      Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_RESTORED)},
     {{WM_SYSCOMMAND, SC_MINIMIZE}, {WM_SYSCOMMAND, SC_RESTORE}}},
    {"CloseButtonIsCloseAndQuitEndsTheSession",
     {Window(SDL_WINDOWEVENT_CLOSE), Of(SDL_QUIT)},
     {{WM_CLOSE}, {WM_ENDSESSION, 1}}},
    {"OtherWindowEventsSendNothing",
     {Window(SDL_WINDOWEVENT_EXPOSED), Window(SDL_WINDOWEVENT_ENTER),
      Window(SDL_WINDOWEVENT_MAXIMIZED), Of(SDL_TEXTEDITING)},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Window, SdlTranslationTest, testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mapping is a plain function of keycode and scancode. Letters and digits follow the keycode,
// so they respect the keyboard layout; a keycode beyond ASCII falls back to the key's position.
// Keys without a counterpart give 0.
TEST(SdlVirtualKeyTest, KeysMapToTheirVirtualKeyCodes)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scanCode;
        std::uint32_t expected;
    };
    // Ranges are tested at their ends, where an offset would go wrong. Keypad 0 has its own row
    // because SDL numbers it after keypad 9, while VK_NUMPAD0 comes before the other digits.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, VK_A},
        {SDLK_z, SDL_SCANCODE_Z, VK_Z},
        {SDLK_q, SDL_SCANCODE_A, VK_Q}, // a layout's letter counts, not the key's place
        {SDLK_0, SDL_SCANCODE_0, VK_0},
        {SDLK_9, SDL_SCANCODE_9, VK_9},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, VK_END},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
        {SDLK_F13, SDL_SCANCODE_F13, VK_F12 + 1},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, VK_OEM_MINUS},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, VK_OEM_2},
        {0xE4, SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, // a letter beyond ASCII: by position
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},
    };
    // The scancode name is added to the failure text, since the codes alone would not tell which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOfSdlKey(c.sym, c.scanCode), c.expected)
            << SDL_GetScancodeName(c.scanCode);
}

TEST(SdlTranslatorTest, ResetForgetsHeldButtonsAndMenuKeys)
{
    TSdlEventTranslator translator;
    std::vector<TMessage> messages;
    // These three events set up what Reset has to forget: a held left button, a Y pressed under
    // Alt, and the minimised state.
    translator.Translate(Button(true, SDL_BUTTON_LEFT, 1, 0, 0), messages);
    translator.Translate(Down(SDLK_y, SDL_SCANCODE_Y, KMOD_LALT), messages);
    translator.Translate(Window(SDL_WINDOWEVENT_MINIMIZED), messages);
    translator.Reset();
    // The messages from the setup are already in the vector and would otherwise be compared too.
    messages.clear();
    translator.Translate(Button(true, SDL_BUTTON_RIGHT, 1, 0, 0), messages);
    translator.Translate(Up(SDLK_y, SDL_SCANCODE_Y), messages);
    translator.Translate(Window(SDL_WINDOWEVENT_RESTORED), messages);
    // Each forgotten state shows in the result: the right press has no MK_LBUTTON, the release of
    // Y is no longer dropped as a menu key's, and the restore event sends nothing because the
    // window no longer counts as minimised.
    EXPECT_EQ(messages, (std::vector<TMessage>{{WM_RBUTTONDOWN, MK_RBUTTON, P(0, 0)},
                                               {WM_KEYUP, VK_Y, kUp}}));
}

} // namespace
} // namespace glint
