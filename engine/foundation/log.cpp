/*
 * Sends diagnostic lines to one replaceable destination: failure reports are formatted first and
 * then take the same route as plain lines, to the installed sink or, when that is empty, to stderr
 * with a newline added.
 */
#include "engine/foundation/log.h"

#include <cstdio>

namespace glint {

namespace {
DebugSink& Sink()
{
    static DebugSink sink;
    return sink;
}
} // namespace

void DebugOutput(std::string_view line)
{
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::string whole(line);
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

void LogError(std::string_view tag, std::string_view message)
{
    std::string line;
    line.reserve(tag.size() + message.size() + 3);
    line += '[';
    line += tag;
    line += "] ";
    line += message;
    DebugOutput(line);
}

DebugSink SetDebugSink(DebugSink sink)
{
    DebugSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

} // namespace glint
