/*
 * Passes each control class, the plain base included, to RegisterTypeKey in one function, so a
 * single call makes the whole set known.
 */
#include "game/controls/controls_module.h"

#include "engine/foundation/registry.h"
#include "game/controls/button_control.h"
#include "game/controls/check_box_control.h"
#include "game/controls/control_widget.h"
#include "game/controls/edit_control.h"
#include "game/controls/high_scores_grid_control.h"
#include "game/controls/label_control.h"
#include "game/controls/list_box_control.h"
#include "game/controls/num_label_control.h"
#include "game/controls/sequence_control.h"
#include "game/controls/text_visualization_control.h"
#include "game/controls/track_bar_control.h"

namespace glint {

// A new control class needs both its include and a line here. The class is a template argument, so
// its full definition must be visible at this point.
void RegisterControlClasses()
{
    RegisterTypeKey<TControlWidget>();
    RegisterTypeKey<TButtonControl>();
    RegisterTypeKey<TLabelControl>();
    RegisterTypeKey<TCheckBoxControl>();
    RegisterTypeKey<TEditControl>();
    RegisterTypeKey<TListBoxControl>();
    RegisterTypeKey<TTrackBarControl>();
    RegisterTypeKey<TNumLabelControl>();
    RegisterTypeKey<THighScoresGridControl>();
    RegisterTypeKey<TControlTextVizualization>();
    RegisterTypeKey<TSequenceControl>();
}

} // namespace glint
