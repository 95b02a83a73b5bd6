// Readable window messages in test failures.
#pragma once

#include <cstdio>
#include <ostream>

#include "engine/core/messages.h"

namespace glint {

// GoogleTest calls this overload for each TMessage in a failed comparison. WM_CLOSE without
// parameters prints as {0x10, 0x0, 0x0}.
inline void PrintTo(const TMessage& message, std::ostream* out)
{
    // The longest output, with 8, 16 and 16 hex digits, is 52 characters.
    char text[96];
    std::snprintf(text, sizeof text, "{0x%X, 0x%llX, 0x%llX}",
                  static_cast<unsigned>(message.message),
                  static_cast<unsigned long long>(message.wParam),
                  static_cast<unsigned long long>(message.lParam));
    *out << text;
}

} // namespace glint
