// Captures the debugger-output lines written while it lives, so that tests can assert on
// expected error lines instead of letting them scroll by.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/log.h"

namespace glint::test {

class TLogCapture {
public:
    TLogCapture();
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    // True when some captured line contains the text.
    bool Contains(const std::string& text) const;
    void ClearLines() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    DebugSink m_previous;
};

} // namespace glint::test
