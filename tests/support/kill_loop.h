// The machinery of the crash tests: a child process saves generation after generation and is
// killed with SIGKILL at random moments; after every kill the test checks what the files hold.
// GLINT_CRASH_KILLS sets the number of kills (150 unless set; the full check is 1000),
// GLINT_CRASH_SEED the random moments.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace glint::test {

struct TKillLoopOptions {
    int kills = 150;
    unsigned seed = 0;
    // Up to several saves long, so that kills fall before, inside and between saves.
    int maxDelayMicroseconds = 15000;
};

// The kills and seed from the environment, the defaults otherwise (a fresh seed each run).
TKillLoopOptions KillLoopOptionsFromEnvironment();

struct TKillLoopResult {
    int kills = 0;             // kills made and checked
    int killsBeforeReport = 0; // the files held a generation the child had not reported yet
    std::string failure;       // empty when every check passed
};

// save(generation): one whole save in the child; false makes the child exit (a failure).
// check(finished): after each kill, with the last generation the child reported finished (the
// generation it started after, when none); the generation the files now hold, which the next
// child starts after, or nothing when they are not whole, which ends the loop. The first child
// starts after generation 0, which the caller has saved.
TKillLoopResult RunKillLoop(const TKillLoopOptions& options, const std::function<bool(int generation)>& save,
                            const std::function<std::optional<int>(int finished)>& check);

// The temporary files of saves (".tmp") in the folder: a kill inside a save leaves one behind
// until the next run opens the folder.
int TemporaryFilesIn(const std::string& folder);

} // namespace glint::test
