/*
 * Fills the type registry with the visual widget classes through one explicit template call per
 * class, so a new class here needs both its header and its own line.
 */
#include "widgets/visual/visual_module.h"

#include "engine/foundation/registry.h"
#include "widgets/visual/animation_widget.h"
#include "widgets/visual/blink_widget.h"
#include "widgets/visual/image_widget.h"
#include "widgets/visual/move_widget.h"
#include "widgets/visual/rect_widget.h"
#include "widgets/visual/replicator_widget.h"
#include "widgets/visual/sequence_animation_widget.h"
#include "widgets/visual/sound_widget.h"
#include "widgets/visual/surface_widget.h"
#include "widgets/visual/text_widget.h"

namespace glint {

void RegisterVisualWidgetClasses()
{
    // Nothing here catches an error: a key clash part-way down leaves the classes above it
    // registered and those below it not. Running the function again over the same registry already
    // stops at this first call.
    RegisterTypeKey<TSurfaceWidget>();
    RegisterTypeKey<TLinkedSurfaceWidget>();
    RegisterTypeKey<TReplicatorWidget>();
    RegisterTypeKey<TRectWidget>();
    RegisterTypeKey<TMoveWidget>();
    RegisterTypeKey<TCircularMotionWidget>();
    RegisterTypeKey<TImageWidget>();
    RegisterTypeKey<TAnimationWidget>();
    RegisterTypeKey<TBlinkWidget>();
    RegisterTypeKey<TTextWidget>();
    RegisterTypeKey<TSoundWidget>();
    RegisterTypeKey<TSequenceAnimationWidget>();
}

} // namespace glint
