// Function definitions come from data files: any XML text must load, set up, prepare,
// calculate and detach without fault, whatever kinds, cells and children it names.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/persist.h"
#include "engine/storage/hier_storage.h"
#include "widgets/functions/function.h"
#include "widgets/functions/function_registry.h"
#include "widgets/functions/path_functions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    glint::SetDebugSink([](std::string_view) {});
    glint::RegisterFunctionClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace glint;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Ref<IFunction> function;
    try {
        Ref<IHierStorage> element = ParseStorage(text);
        function = Query<IFunction>(CreateTypedFromElement(element.Get()));
    } catch (const TEngineError&) {
        return 0; // text the XML parser rejects, or a fall-back storage that does not parse
    }
    if (!function) return 0;
    function->SetOwner(nullptr);
    function->Prepare();
    Ref<IPathFunction> path = Query<IPathFunction>(function);
    constexpr int kTimes[] = {0, 1, 499, 1000, -250, 2147483647, -2147483647 - 1, 30};
    for (int time : kTimes) {
        for (int i = 0; i < function->GetInputCount() && i < 4; ++i) function->SetInput(i, static_cast<float>(time));
        function->Calculate();
        if (path) {
            path->CalculateAt(time);
            TRect bounds;
            path->GetBounds(bounds);
            (void)path->GetDuration();
        }
    }
    function->SetOwner(nullptr); // rebuilt over the same definitions
    function->Calculate();
    function->Detach();
    if (auto* persist = dynamic_cast<IHierPersistObject*>(function.Get())) persist->ReleaseReferences();
    return 0;
}
