// The one log sink. Every line goes to the debugger-output stand-in (stderr, one line each);
// tests may divert it to capture or silence expected messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace glint {

// One line of debugger output, written whole.
void DebugOutput(std::string_view line);

// A failure report: "[tag] message", tag naming the subsystem ("storage", "engine" ...).
void LogError(std::string_view tag, std::string_view message);

using DebugSink = std::function<void(std::string_view line)>;
// Replaces the sink (an empty function restores stderr); returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

} // namespace glint
