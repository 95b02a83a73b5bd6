// The main routine: the modules' start-up steps in dependency order, then the engine.
#include <exception>

#include "engine/foundation/log.h"
#include "engine/foundation/modules.h"
#include "engine/foundation/registry.h"

namespace {

void EndRegistry() { glint::ClearRegistry(); }

} // namespace

int main()
{
    try {
        glint::TModuleSequence modules({
            {"registry", nullptr, EndRegistry},
        });
        modules.Start();
        // The engine object does not exist yet: there is nothing to initialize, so the program
        // ends as a failed start does, silently but for this line.
        glint::LogError("startup", "no engine in this build; nothing to run");
    } catch (...) {
        // No failure of the engine or the game shows a message or sets an exit code.
    }
    return 0;
}
