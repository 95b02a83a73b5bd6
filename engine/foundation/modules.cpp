/*
 * Runs start steps forward and end steps backward over one list. m_started is the boundary both
 * share: entries below it have started and still await their end step.
 */
#include "engine/foundation/modules.h"

#include <string>
#include <utility>

#include "engine/foundation/log.h"

namespace glint {

TModuleSequence::TModuleSequence(TModuleSequence&& other) noexcept
    : m_modules(std::move(other.m_modules)), m_started(std::exchange(other.m_started, 0))
{
}

void TModuleSequence::Start()
{
    try {
        while (m_started < m_modules.size()) {
            if (m_modules[m_started].start) m_modules[m_started].start();
            // Counted only after the start step returns, so a module whose own step throws is not
            // ended.
            ++m_started;
        }
    } catch (...) {
        End();
        throw;
    }
}

void TModuleSequence::End() noexcept
{
    while (m_started > 0) {
        // Lowered before the step runs, so a failing end step is not tried again.
        const TModuleSteps& module = m_modules[--m_started];
        if (!module.end) continue;
        try {
            module.end();
        } catch (const std::exception& e) {
            LogError("startup", std::string("end step of ") + module.name + " failed: " + e.what());
        } catch (...) {
            LogError("startup", std::string("end step of ") + module.name + " failed");
        }
    }
}

} // namespace glint
