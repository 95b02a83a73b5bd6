// The fuzz input read as one XML element, as the data files that hold descriptions are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/foundation/error.h"
#include "engine/storage/hier_storage.h"

namespace glint::fuzz {

// Nothing for text the XML parser rejects or a root without a name: those inputs test the
// parser, which has its own target.
inline Ref<IHierStorage> ParseFuzzElement(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Ref<IHierStorage> element;
    try {
        element = ParseStorage(text);
    } catch (const TEngineError&) {
        return nullptr;
    }
    if (!element || element->GetName().empty()) return nullptr;
    return element;
}

} // namespace glint::fuzz
