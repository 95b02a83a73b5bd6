// Module start-up and end steps. Each module of code (a subsystem, or a service inside one)
// may have a start-up step, run in dependency order before the main routine, and an end step,
// run in reverse order after it. The main routine lists the modules in that order.
#pragma once

#include <vector>

namespace glint {

struct ModuleSteps {
    const char* name;
    void (*start)(); // may be null
    void (*end)();   // may be null
};

class TModuleSequence {
public:
    explicit TModuleSequence(std::vector<ModuleSteps> modules) : m_modules(std::move(modules)) {}
    TModuleSequence(const TModuleSequence&) = delete;
    TModuleSequence& operator=(const TModuleSequence&) = delete;
    // Runs the end steps of the modules that started.
    ~TModuleSequence() { End(); }

    // Start-up steps in order. When one throws, the modules already started are ended in
    // reverse order and the error passes on.
    void Start();
    // End steps of the started modules, in reverse order; runs once.
    void End() noexcept;

private:
    std::vector<ModuleSteps> m_modules;
    std::size_t m_started = 0;
};

} // namespace glint
