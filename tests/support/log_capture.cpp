/*
 * Swaps in a debug sink that copies each line into the object and restores the previous sink on
 * destruction, so captures must nest.
 */
#include "support/log_capture.h"

namespace glint::test {

TLogCapture::TLogCapture()
{
    m_previous = SetDebugSink([this](std::string_view line) { m_lines.emplace_back(line); });
}

TLogCapture::~TLogCapture() { SetDebugSink(std::move(m_previous)); }

bool TLogCapture::Contains(const std::string& text) const
{
    for (const std::string& line : m_lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace glint::test
