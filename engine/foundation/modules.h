// Module start-up and end steps. Each module of code (a subsystem, or a service inside one)
// may have a start-up step, run in dependency order before the main routine, and an end step,
// run in reverse order after it. The program's list is MakeProgramModules (app/startup.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace glint {

struct TModuleSteps {
    std::string name;
    std::function<void()> start; // may be empty
    std::function<void()> end;   // may be empty
};

class TModuleSequence {
public:
    explicit TModuleSequence(std::vector<TModuleSteps> modules) : m_modules(std::move(modules)) {}
    TModuleSequence(TModuleSequence&& other) noexcept;
    TModuleSequence(const TModuleSequence&) = delete;
    TModuleSequence& operator=(const TModuleSequence&) = delete;
    TModuleSequence& operator=(TModuleSequence&&) = delete;
    // Runs the end steps of the modules that started.
    ~TModuleSequence() { End(); }

    // A module after the others; the next Start runs its start-up step.
    void Append(TModuleSteps module) { m_modules.push_back(std::move(module)); }

    // Start-up steps in order, from the first module that has not started. When one throws,
    // the modules already started are ended in reverse order and the error passes on.
    void Start();
    // End steps of the started modules, in reverse order; runs once.
    void End() noexcept;

private:
    std::vector<TModuleSteps> m_modules;
    std::size_t m_started = 0;
};

} // namespace glint
