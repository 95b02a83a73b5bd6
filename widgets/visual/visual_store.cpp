/*
 * Tests a size against the image limits, with an optional owned by the caller as the memory that
 * keeps repeated refusals quiet.
 */
#include "widgets/visual/visual_store.h"

#include "engine/foundation/log.h"
#include "engine/surface/image_limits.h"

namespace glint {

bool SizeFitsPicture(int64_t width, int64_t height, std::string_view widget, std::string_view what,
                     std::optional<std::pair<int64_t, int64_t>>& reported)
{
    if (WithinImageLimits(width, height)) {
        // An accepted size clears the memory, so the same bad size is logged again if it returns
        // later.
        reported.reset();
        return true;
    }
    const std::pair<int64_t, int64_t> size{width, height};
    // An empty optional equals no size, so a first refusal logs. Refused sizes A, A, B, A give
    // three lines.
    if (reported != size) {
        reported = size;
        LogError(kVisualLogTag, "widget \"" + std::string(widget) + "\": " + std::string(what) + " of " +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    " is beyond the picture limits; nothing is drawn");
    }
    return false;
}

} // namespace glint
