// Opening a document or a web address in the user's default program: `xdg-open` started with
// an argument vector (never through a shell), its child reaped without blocking the caller.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace glint {

class TShellOpener {
public:
    // The opener program, found on PATH.
    explicit TShellOpener(std::string program = "xdg-open") : m_program(std::move(program)) {}
    TShellOpener(const TShellOpener&) = delete;
    TShellOpener& operator=(const TShellOpener&) = delete;
    // Reaps the children that have ended; those still running are left to the system.
    ~TShellOpener() { Reap(); }

    // Starts the opener with the target as its one argument. False (and a log line) for an
    // empty target, one that starts with "-" (the opener would take it for an option), or when
    // the program cannot be started.
    [[nodiscard]] bool Open(std::string_view target);

    // Collects the children that have ended; never waits.
    void Reap();
    // Children started and not yet collected.
    std::size_t Pending() const { return m_children.size(); }

private:
    std::string m_program;
    std::vector<pid_t> m_children;
};

} // namespace glint
