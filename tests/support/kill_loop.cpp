/*
 * Forks one child per round, lets it save numbered generations while it writes each finished
 * number to a pipe, and kills it after a random delay. The parent then drains the pipe and hands
 * the last number to the caller's check. The generation that check finds becomes the starting
 * point of the next child, so progress carries over between rounds. The first failure ends the
 * loop, with the kill and the seed in its text.
 */
#include "support/kill_loop.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace glint::test {

namespace {

int EnvNumber(const char* name, int otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : otherwise;
}

// Saves generation after generation and reports each finished save on the pipe; never returns.
[[noreturn]] void SaveForever(int firstGeneration, int reportFd, const std::function<bool(int)>& save)
{
    for (int gen = firstGeneration;; ++gen) {
        // _exit skips the exit handlers and stream buffers that the child inherited from the test
        // process.
        if (!save(gen)) ::_exit(3);
        if (::write(reportFd, &gen, sizeof gen) != sizeof gen) ::_exit(4);
    }
}

// The last generation the child reported, or `otherwise` when it reported none.
int LastReported(int reportFd, int otherwise)
{
    int last = otherwise;
    int gen = 0;
    while (::read(reportFd, &gen, sizeof gen) == sizeof gen) last = gen;
    return last;
}

} // namespace

TKillLoopOptions KillLoopOptionsFromEnvironment()
{
    TKillLoopOptions options;
    options.kills = EnvNumber("GLINT_CRASH_KILLS", options.kills);
    // random_device is drawn even when the variable is set, because arguments are evaluated before
    // the call.
    options.seed = static_cast<unsigned>(EnvNumber("GLINT_CRASH_SEED", static_cast<int>(std::random_device()())));
    return options;
}

int TemporaryFilesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".tmp")) ++count;
    return count;
}

TKillLoopResult RunKillLoop(const TKillLoopOptions& options, const std::function<bool(int generation)>& save,
                            const std::function<std::optional<int>(int finished)>& check)
{
    TKillLoopResult result;
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, options.maxDelayMicroseconds);
    int current = 0;
    for (int kill = 0; kill < options.kills; ++kill) {
        const std::string where = "kill " + std::to_string(kill) + ", seed " + std::to_string(options.seed) + ": ";
        int report[2];
        if (::pipe(report) != 0) {
            result.failure = where + "no pipe";
            return result;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            result.failure = where + "no child process";
            return result;
        }
        if (child == 0) {
            ::close(report[0]);
            SaveForever(current + 1, report[1], save);
        }
        ::close(report[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(child, &status, 0) == child;
        // The child is dead and the parent has closed its own copy of the write end, so the read
        // drains what the pipe still holds and then meets end of file instead of blocking.
        const int finished = LastReported(report[0], current);
        ::close(report[0]);
        // A child that left through _exit was not ended by a signal, so a failed save is told
        // apart from the kill here.
        if (!reaped || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            result.failure = where + "the child's save failed (status " + std::to_string(status) + ")";
            return result;
        }
        const std::optional<int> found = check(finished);
        if (!found) {
            result.failure = where + "the files are not whole";
            return result;
        }
        // A child killed after saving generation 8 but before writing 8 to the pipe gives finished
        // 7 and found 8.
        if (*found > finished) ++result.killsBeforeReport;
        current = *found;
        ++result.kills;
    }
    return result;
}

} // namespace glint::test
