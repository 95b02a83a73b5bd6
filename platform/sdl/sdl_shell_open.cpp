#include "platform/sdl/sdl_shell_open.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/foundation/log.h"

extern char** environ;

namespace glint {

bool TShellOpener::Open(std::string_view target)
{
    Reap();
    if (target.empty() || target.front() == '-' || target.find('\0') != std::string_view::npos) {
        LogError("platform", "refused to open \"" + std::string(target) + "\"");
        return false;
    }
    std::string program = m_program;
    std::string argument(target);
    // The target travels as one argument: spaces, quotes and ";" in it are just characters.
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The opened program may run for long: it must not hold our window-system connection,
    // the audio device or a file being written, so it gets standard input and output only.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        LogError("platform", "cannot start " + m_program + " for \"" + argument +
                                 "\": " + std::strerror(error));
        return false;
    }
    m_children.push_back(child);
    return true;
}

void TShellOpener::Reap()
{
    for (std::size_t i = 0; i < m_children.size();) {
        int status = 0;
        const pid_t result = waitpid(m_children[i], &status, WNOHANG);
        // ECHILD: someone else collected it (or children are ignored); either way it is gone.
        const bool gone = result == m_children[i] || (result < 0 && errno != EINTR);
        if (gone) {
            m_children[i] = m_children.back();
            m_children.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace glint
