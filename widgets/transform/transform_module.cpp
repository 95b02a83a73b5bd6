#include "widgets/transform/transform_module.h"

#include "engine/foundation/registry.h"
#include "widgets/transform/rotate_widget.h"

namespace glint {

void RegisterTransformWidgetClasses()
{
    RegisterTypeKey<TSmoothMoveWidget>();
    RegisterTypeKey<TZoomWidget>();
    RegisterTypeKey<TRotateWidget>();
    RegisterTypeKey<TTimedRotateWidget>();
}

} // namespace glint
