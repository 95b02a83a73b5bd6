// Widget paths: names separated by "/", with "." (the widget itself), ".." (its owner) and
// "window:" (the screen's root widget); property names may carry a path (a/b/x is the
// property x of the widget a/b).
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/variant.h"

namespace glint {

class IWidget;

struct TWidgetPathSplit {
    std::string_view head;
    std::string_view rest;
};

// At the first "/": head and rest. A path that begins with "/" has the head "/", which names a
// child called "/", not a root.
TWidgetPathSplit SplitWidgetPath(std::string_view path);

// The key GetChild takes for one step: an index for a step of decimal digits, else the name.
TVariant ChildKeyOf(std::string_view step);

// The owner's path, then "/" and the widget's name when it has one.
std::string WidgetPathOf(IWidget& widget);

} // namespace glint
