// glintmarsh-play: runs a program folder on the headless platform and plays a script on it,
// for end-to-end tests of the real data and for looking at any screen without a display.
//   glintmarsh-play --game DIR --user DIR [--seed N] SCRIPT      (SCRIPT a file, or - for stdin)
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/foundation/convert.h"
#include "tools/play/play_script.h"
#include "tools/play/player.h"

namespace {

using namespace glint::play;

constexpr char kUsageLine[] = "usage: glintmarsh-play --game DIR --user DIR [--seed N] SCRIPT\n";

void PrintHelp()
{
    std::printf("%s", kUsageLine);
    std::printf("Runs the program folder DIR (for example <build>/game) on the headless platform: no\n"
                "window, no sound, a clock that moves only as frames run. --user names the player's\n"
                "folder itself (options, profiles, high scores go straight into it, made if missing);\n"
                "--seed seeds the random generator. SCRIPT is a file, or - for standard input.\n"
                "Exit status: 0 the script ran (or the program ended first), 1 the engine did not\n"
                "start, 2 a wrong command line or script line, 3 a shot could not be written.\n\n%s",
                kScriptFormat);
}

// Prints the fault and the usage line to stderr and returns the exit status for a wrong command
// line, so a check in main can report and leave in one return statement. Script errors go the same
// way.
int Usage(const std::string& message)
{
    std::fprintf(stderr, "glintmarsh-play: %s\n%s(--help says more)\n", message.c_str(), kUsageLine);
    return kUsage;
}

} // namespace

// Reads the options first, then checks them, then parses the whole script, and calls Play last. A
// wrong option or script line therefore ends the run before the engine is touched.
int main(int argc, char** argv)
{
    TPlayOptions options;
    std::string scriptName;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or script name. At the end of the command line it returns null and leaves i
        // alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--game" || arg == "--user") {
            const char* folder = value();
            if (!folder || !*folder) return Usage(std::string(arg) + " takes a folder");
            std::error_code error;
            // The overload with an error code reports a failure here instead of throwing, which
            // matters because this loop runs outside the try block below. Normalising afterwards
            // works on the text alone, so the player's folder need not exist yet.
            const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
            if (error) return Usage(std::string(arg) + " " + folder + ": " + error.message());
            (arg == "--game" ? options.game : options.user) = absolute.lexically_normal();
        } else if (arg == "--seed") {
            const char* text = value();
            // A missing value and text that is no number both end as an empty optional, so one
            // test refuses them. Seed 0 is valid and differs from leaving the option out, which
            // keeps options.seed empty.
            const auto seed = text ? glint::ParseInteger(text) : std::nullopt;
            if (!seed || *seed < 0) return Usage("--seed takes a number 0 or more");
            options.seed = static_cast<uint32_t>(*seed);
        } else if (arg.size() > 1 && arg.front() == '-') {
            return Usage("unknown option " + std::string(arg));
        } else if (scriptName.empty()) {
            scriptName = arg;
        } else {
            return Usage("one script only");
        }
    }
    if (options.game.empty()) return Usage("--game is missing");
    if (options.user.empty()) return Usage("--user is missing");
    if (scriptName.empty()) return Usage("the script is missing");
    if (!std::filesystem::is_directory(options.game))
        return Usage("--game " + options.game.string() + " is not a folder");

    std::string script;
    if (scriptName == "-") {
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode hands over the bytes unchanged; the parser itself drops the '\r' of a CRLF
        // line end.
        std::ifstream in(scriptName, std::ios::binary);
        if (!in) return Usage("cannot read the script " + scriptName);
        script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const TParsedScript parsed = ParsePlayScript(script);
    if (!parsed.error.empty()) return Usage((scriptName == "-" ? std::string("stdin") : scriptName) + ", " + parsed.error);

    try {
        return Play(options, parsed.actions);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "glintmarsh-play: the program failed: %s\n", error.what());
        return kEngineDidNotStart;
    }
}
