// The program folder that "%apppath%" stands for, in the data-path form ("\" separated, with
// a trailing "\"). Settable so that the start-up step and tests can name another folder.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// The folder of the running executable (/proc/self/exe) unless SetAppPath named another one.
std::string GetAppPath();
// "/" or "\" separated; a trailing "\" is added when missing. An empty path restores the
// executable's folder.
void SetAppPath(std::string_view folder);

} // namespace glint
