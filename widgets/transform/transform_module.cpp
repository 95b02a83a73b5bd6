/*
 * Puts the concrete transform widget classes into the type registry, one call per class; the
 * abstract base TTransformWidget is left out, as it cannot be created.
 */
#include "widgets/transform/transform_module.h"

#include "engine/foundation/registry.h"
#include "widgets/transform/masks/contour_widget.h"
#include "widgets/transform/masks/cut_sector_widget.h"
#include "widgets/transform/masks/masked_widget.h"
#include "widgets/transform/masks/scroll_area_widget.h"
#include "widgets/transform/rotate_widget.h"

namespace glint {

// To be run once: a second run would meet keys that are already present.
void RegisterTransformWidgetClasses()
{
    RegisterTypeKey<TSmoothMoveWidget>();
    RegisterTypeKey<TZoomWidget>();
    RegisterTypeKey<TRotateWidget>();
    RegisterTypeKey<TTimedRotateWidget>();
    RegisterTypeKey<TMaskedSurfaceWidget>();
    RegisterTypeKey<TContourWidget>();
    RegisterTypeKey<TCutSectorWidget>();
    RegisterTypeKey<TScrollAreaWidget>();
}

} // namespace glint
