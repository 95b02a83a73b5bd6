#include "widgets/core/widget_path.h"

#include <charconv>
#include <cstdint>

#include "widgets/core/widget.h"

namespace glint {

TWidgetPathSplit SplitWidgetPath(std::string_view path)
{
    // The first character never separates: "/x" is the child "/" and the rest "x".
    const std::size_t slash = path.size() > 1 ? path.find('/', 1) : std::string_view::npos;
    if (!path.empty() && path.front() == '/') return {path.substr(0, 1), path.substr(1)};
    if (slash == std::string_view::npos) return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

TVariant ChildKeyOf(std::string_view step)
{
    if (step.empty()) return TVariant(step);
    for (const char c : step)
        if (c < '0' || c > '9') return TVariant(step);
    int32_t index = 0;
    const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
    // Digits beyond the 32-bit range name no child by index; as a name they still may.
    if (error != std::errc() || end != step.data() + step.size()) return TVariant(step);
    return TVariant(index);
}

std::string WidgetPathOf(IWidget& widget)
{
    IWidgetOwner* owner = widget.GetOwner();
    std::string path = owner ? owner->GetPath() : std::string();
    const std::string name = widget.GetName();
    if (!name.empty()) path += "/" + name;
    return path;
}

} // namespace glint
