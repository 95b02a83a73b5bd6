#include "game/controls/controls_module.h"

#include "engine/foundation/registry.h"
#include "game/controls/button_control.h"
#include "game/controls/check_box_control.h"
#include "game/controls/control_widget.h"
#include "game/controls/label_control.h"

namespace glint {

void RegisterControlClasses()
{
    RegisterTypeKey<TControlWidget>();
    RegisterTypeKey<TButtonControl>();
    RegisterTypeKey<TLabelControl>();
    RegisterTypeKey<TCheckBoxControl>();
}

} // namespace glint
