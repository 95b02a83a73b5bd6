// Scenarios: scripted, timed actions as widgets. A scenario is added to a container, runs on its
// own clock (a negative currenttime is a start delay) for its timetolive, drives its children
// or a target meanwhile and dies when it is done, whereupon its container removes it. The board
// scenarios of the game derive from TScenario too, and wait with AnyWidgetAlive for the widgets
// they started.
#pragma once

#include <string_view>

#include "widgets/core/group_widget.h"

namespace glint {

class TScenario : public TVisualGroupWidget {};

// Whether one of the ";"-separated paths (empty pieces dropped, blanks beside a ";" part of the
// path) finds, through the widget's FindWidget, a widget that is not dead; false without a
// widget.
bool AnyWidgetAlive(IWidget* widget, std::string_view paths);

} // namespace glint
