// The statistics log: one line per play event, appended to "statdata.txt" in the user data
// folder and sent to the debugger output. Each run is one session, numbered by the option
// "SessionID", which counts up once per run (under the options lock, so that instances started
// together get different numbers) and wraps from the largest integer to 1.
#pragma once

#include <functional>
#include <string_view>

namespace glint {

// Never fails; a log file that cannot be written loses the line (said once per run on stderr).
void LogEvent(std::string_view eventType, std::string_view message);

struct TLocalDateTime {
    int year, month, day, hour, minute, second, millisecond;
};
// The clock that stamps the lines (tests inject one; empty restores the system clock).
void SetLogClock(std::function<TLocalDateTime()> clock);

// Module steps: a new run starts a new session at its first event.
void StartStatisticsLog();
void EndStatisticsLog();

} // namespace glint
