/*
 * Turns script text into a list of actions in one pass, without running any of them. Each line is
 * trimmed and split into words, and its first word picks the branch that checks the arguments and
 * fills in one action. The first wrong line discards what was collected and is returned as the
 * error, so a result holds either an error or the complete list. Key names are looked up in a
 * table first; letters, digits and function keys are worked out from the name itself.
 */
#include "tools/play/play_script.h"

#include <charconv>
#include <cstdint>

#include "engine/core/messages.h"
#include "engine/foundation/text.h"
#include "engine/foundation/utf.h"

namespace glint::play {
namespace {

// One accepted key name. A second name for the same key is simply another row, as Enter and Return
// show.
struct TKeyRow {
    const char* name;
    uint32_t virtualKey;
    // 0 for a key that sends no character message.
    char16_t character;
};

// The four control keys type a character on the SDL side too; the others type none.
constexpr TKeyRow kKeys[] = {
    {"Escape", VK_ESCAPE, u'\x1b'}, {"Enter", VK_RETURN, u'\r'},  {"Return", VK_RETURN, u'\r'},
    {"Tab", VK_TAB, u'\t'},         {"Backspace", VK_BACK, u'\b'}, {"Space", VK_SPACE, u' '},
    {"Delete", VK_DELETE, 0},       {"Insert", VK_INSERT, 0},      {"Home", VK_HOME, 0},
    {"End", VK_END, 0},             {"PageUp", VK_PRIOR, 0},       {"PageDown", VK_NEXT, 0},
    {"Left", VK_LEFT, 0},           {"Right", VK_RIGHT, 0},        {"Up", VK_UP, 0},
    {"Down", VK_DOWN, 0},
};

// Accepts a word only if all of it is a decimal int32_t. from_chars stops at the first character
// it cannot use, so the test against end refuses "12px"; "+5" and values out of range fail too.
// "-5" passes, which is why callers check the sign themselves.
std::optional<int32_t> ParseNumber(std::string_view word)
{
    int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || at != end || word.empty()) return std::nullopt;
    return value;
}

// The words of a line split at blanks.
std::vector<std::string_view> Words(std::string_view line)
{
    // The words are views into the line, not copies, so they are valid only while the script's
    // text is.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks after the last word leave start at the end of the line; the test keeps that from
        // adding an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Error(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

} // namespace

// Nothing derives this text from the code, so a new action or key name has to be added here as
// well as in the parser or KeyByName.
const char kScriptFormat[] =
    "The script has one action a line; \"#\" starts a comment, blank lines are skipped.\n"
    "  wait MS        run frames for MS milliseconds of the headless clock (10 ms a frame); a\n"
    "                 wait that starts the resource loading lasts at least the loading's frames,\n"
    "                 and a shot after it shows the frame of the moment the MS were up\n"
    "  move X Y       move the pointer to the client point X,Y\n"
    "  down X Y       press the left button at X,Y\n"
    "  up X Y         release the left button at X,Y\n"
    "  click X Y      press and release the left button at X,Y\n"
    "  key NAME       press and release a key: key down, the character where the SDL side\n"
    "                 sends one (Escape, Enter, Tab, Backspace, Space, letters, digits), key up.\n"
    "                 NAME: Escape, Enter (Return), Tab, Backspace, Space, Delete, Insert, Home,\n"
    "                 End, PageUp, PageDown, Left, Right, Up, Down, F1..F12, A..Z, 0..9\n"
    "  text UTF8      type the rest of the line as character messages\n"
    "  shot FILE      write the last presented frame (the back buffer) as a PNG file: the one\n"
    "                 presented when the last wait was up\n"
    "  stop           close the window as its close button does, then run until the program\n"
    "                 ends or 10 s of the headless clock pass\n"
    "Input actions are handled at once, without a frame; \"wait\" lets frames run. When the\n"
    "program ends before the script does, the rest of the script is skipped.\n";

std::optional<TNamedKey> KeyByName(std::string_view name)
{
    for (const TKeyRow& row : kKeys)
        if (SameTextAscii(name, row.name)) return TNamedKey{row.virtualKey, row.character};
    if (name.size() == 1) {
        const char c = name[0];
        // A letter's virtual key is its upper-case ASCII code, while the character is the
        // lower-case one typed without Shift. "a" and "A" therefore give the same result: key 0x41
        // and character 'a'.
        if (c >= 'a' && c <= 'z') return TNamedKey{static_cast<uint32_t>(c - 'a' + 'A'), static_cast<char16_t>(c)};
        if (c >= 'A' && c <= 'Z') return TNamedKey{static_cast<uint32_t>(c), static_cast<char16_t>(c - 'A' + 'a')};
        if (c >= '0' && c <= '9') return TNamedKey{static_cast<uint32_t>(c), static_cast<char16_t>(c)};
    }
    // A lone "F" has already been returned as the letter. For "F12" the number is 12 and the key
    // VK_F1 + 11; "F0" and "F13" fall through to no key.
    if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
        const std::optional<int32_t> n = ParseNumber(name.substr(1));
        if (n && *n >= 1 && *n <= 12) return TNamedKey{VK_F1 + static_cast<uint32_t>(*n - 1), 0};
    }
    return std::nullopt;
}

TParsedScript ParsePlayScript(std::string_view script)
{
    TParsedScript parsed;
    int lineNumber = 0;
    std::size_t start = 0;
    // start may equal the size, for an empty script or after a final newline. "stop\n" has size 5,
    // so the second turn starts at 5, sees an empty line and ends the loop.
    while (start <= script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so error messages give the line's
        // real place in the script.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = TrimBlanks(line);
        // "#" counts only at the start of a line: "text a # b" types the sign, and "wait 5 # x" is
        // refused for having too many words.
        if (trimmed.empty() || trimmed.front() == '#') {
            if (end == script.size()) break;
            continue;
        }
        std::vector<std::string_view> words = Words(trimmed);
        // Needs the check for blank lines above, since an empty line has no first word. Actions
        // are matched with regard to case, unlike key names.
        const std::string_view verb = words[0];
        TAction action;
        action.line = lineNumber;
        // Clears the actions already collected, so that an error never comes with a partly filled
        // list.
        auto fail = [&](const std::string& what) {
            parsed.actions.clear();
            parsed.error = Error(lineNumber, what);
            return parsed;
        };
        // Fills the action only after both numbers have passed. The upper bound is what fits in 16
        // bits, the room each coordinate has in a mouse message's lParam.
        auto point = [&](TActionKind kind) -> bool {
            if (words.size() != 3) return false;
            const std::optional<int32_t> x = ParseNumber(words[1]);
            const std::optional<int32_t> y = ParseNumber(words[2]);
            if (!x || !y || *x < 0 || *y < 0 || *x > 0xFFFF || *y > 0xFFFF) return false;
            action.kind = kind;
            action.a = *x;
            action.b = *y;
            return true;
        };
        if (verb == "wait") {
            // A wrong word count also gives an empty optional, so the next test covers both
            // mistakes. "wait 0" is allowed.
            const std::optional<int32_t> ms = words.size() == 2 ? ParseNumber(words[1]) : std::nullopt;
            if (!ms || *ms < 0) return fail("\"wait\" takes a number of milliseconds, 0 or more");
            action.kind = TActionKind::Wait;
            action.a = *ms;
        } else if (verb == "move" || verb == "down" || verb == "up" || verb == "click") {
            const TActionKind kind = verb == "move" ? TActionKind::Move
                                     : verb == "down" ? TActionKind::Down
                                     : verb == "up"   ? TActionKind::Up
                                                      : TActionKind::Click;
            if (!point(kind)) return fail("\"" + std::string(verb) + "\" takes a point X Y of two numbers 0..65535");
        } else if (verb == "key") {
            const std::optional<TNamedKey> key = words.size() == 2 ? KeyByName(words[1]) : std::nullopt;
            if (!key) return fail("\"key\" takes one key name (see --help)");
            action.kind = TActionKind::Key;
            action.virtualKey = key->virtualKey;
            action.character = key->character;
        } else if (verb == "text") {
            // The rest of the line after one blank, as it stands.
            const std::string_view rest = TrimBlanks(trimmed.substr(verb.size()));
            if (rest.empty()) return fail("\"text\" takes the text to type");
            // An empty conversion is taken as bad UTF-8, which holds only because empty text was
            // refused just before.
            if (Utf8ToUtf16(rest).empty()) return fail("\"text\" is not UTF-8");
            action.kind = TActionKind::Text;
            action.text = std::string(rest);
        } else if (verb == "shot") {
            // Taken from the line rather than from words, so a file name may contain blanks, as in
            // "shot main menu.png".
            const std::string_view rest = TrimBlanks(trimmed.substr(verb.size()));
            if (rest.empty()) return fail("\"shot\" takes a file name");
            action.kind = TActionKind::Shot;
            action.text = std::string(rest);
        } else if (verb == "stop") {
            if (words.size() != 1) return fail("\"stop\" takes nothing");
            action.kind = TActionKind::Stop;
        } else {
            return fail("unknown action \"" + std::string(verb) + "\"");
        }
        parsed.actions.push_back(std::move(action));
        if (end == script.size()) break;
    }
    return parsed;
}

} // namespace glint::play
