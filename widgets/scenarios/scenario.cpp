/*
 * A liveness poll over a list of widget paths, which stops at the first path that still leads to a
 * living widget.
 */
#include "widgets/scenarios/scenario.h"

#include "engine/foundation/text.h"

namespace glint {

bool AnyWidgetAlive(IWidget* widget, std::string_view paths)
{
    if (!widget) return false;
    for (const std::string& path : SplitParams(paths, ';')) {
        const Ref<IWidget> found = widget->FindWidget(path);
        if (found && !found->GetDead()) return true;
    }
    return false;
}

} // namespace glint
