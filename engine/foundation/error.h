// The ordinary error kind: raised where the engine's rules say "an error raised to the caller"
// (a rejected XML text, a file that cannot be created, a missing collection key ...). Callers
// that the rules let recover catch exactly this type; anything else is a program fault.
#pragma once

#include <stdexcept>
#include <string>

namespace glint {

class TEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace glint
