// The play tool's script: one action a line, "#" starts a comment. Parsed whole before the
// program starts, so that a wrong line is reported before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glint::play {

enum class TActionKind { Wait, Move, Down, Up, Click, Key, Text, Shot, Stop };

struct TAction {
    TActionKind kind = TActionKind::Wait;
    int line = 0;            // 1-based, for messages
    int32_t a = 0;           // wait: milliseconds; mouse: x
    int32_t b = 0;           // mouse: y
    uint32_t virtualKey = 0; // key
    char16_t character = 0;  // key: the character message the SDL side sends for it, or 0
    std::string text;        // text: UTF-8; shot: the file
};

struct TParsedScript {
    std::vector<TAction> actions;
    std::string error; // "line N: ..." when a line is wrong; no actions then
};

TParsedScript ParsePlayScript(std::string_view script);

struct TNamedKey {
    uint32_t virtualKey = 0;
    char16_t character = 0;
};
// Escape, Enter (or Return), Tab, Backspace, Space, Delete, Insert, Home, End, PageUp,
// PageDown, Left, Right, Up, Down, F1..F12, the letters A..Z and the digits 0..9; names match
// without regard to case. Nothing for another name.
std::optional<TNamedKey> KeyByName(std::string_view name);

// The format, for --help and the README.
extern const char kScriptFormat[];

} // namespace glint::play
