/*
 * Turns each event into one text line and sends it to the debugger output and the player's log
 * file. The first event after a start counts the stored session number up, and later lines read
 * that number back from the options. One shared state holds the session flag and the injected
 * clock: starting resets just the flag, ending drops both.
 */
#include "engine/services/stat_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/services/options.h"
#include "engine/services/user_store.h"

namespace glint {

namespace {

constexpr char kLineFormat[] = "time=%Date% %Time%;sessionid=%Session%;event_type=%EventType%;%Message%";
constexpr char kLogFile[] = "statdata.txt";

struct TLogState {
    bool sessionStarted = false;
    std::function<TLocalDateTime()> clock;
};

TLogState& State()
{
    static TLogState state;
    return state;
}

TLocalDateTime SystemClock()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The C calendar counts years from 1900 and months from 0, so both are shifted to the usual
    // numbers.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(millis)};
}

// A missing or unreadable number counts as 0, so the next session is 1.
int SessionNumber(std::string_view text) { return ParseInteger(text).value_or(0); }

// The largest number wraps to 1, not past the integer range.
std::string NextSession(std::string_view text)
{
    const int current = SessionNumber(text);
    return std::to_string(current == std::numeric_limits<int>::max() ? 1 : current + 1);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Continues after the inserted text, so a replacement that contains the searched text is
        // not replaced again without end. The searched text must not be empty.
        at += to.size();
    }
}

} // namespace

void LogEvent(std::string_view eventType, std::string_view message)
{
    TLogState& state = State();
    if (!state.sessionStarted) {
        // Set before the update, so a failed update is not tried again at the next event.
        state.sessionStarted = true;
        (void)UpdateOption("SessionID", NextSession);
    }
    const TLocalDateTime t = state.clock ? state.clock() : SystemClock();
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);

    // The message goes in before the session and the event type, so those two macros inside a
    // message are replaced too (but not the date and time ones).
    std::string line = kLineFormat;
    ReplaceAll(line, "%Date%", date);
    ReplaceAll(line, "%Time%", time);
    ReplaceAll(line, "%Message%", message);
    ReplaceAll(line, "%Session%", std::to_string(SessionNumber(GetOption("SessionID").value_or(""))));
    ReplaceAll(line, "%EventType%", eventType);

    DebugOutput(line);
    (void)AppendUserLine(kLogFile, line); // a line that cannot be written is lost, said once
}

void SetLogClock(std::function<TLocalDateTime()> clock) { State().clock = std::move(clock); }

void StartStatisticsLog() { State().sessionStarted = false; }
void EndStatisticsLog() { State() = TLogState(); }

} // namespace glint
