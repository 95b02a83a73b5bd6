// Init strings and type strings come from data files: any text must parse without fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/foundation/convert.h"
#include "engine/foundation/registry.h"
#include "engine/foundation/text.h"
#include "engine/foundation/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const glint::TTextPair& pair : glint::ParsePairs(text)) {
        (void)glint::FindParam(pair.value, pair.name);
        (void)glint::SplitParams(pair.value, '/');
    }
    (void)glint::CreateByTypeString(text);
    (void)glint::ParseInteger(text);
    (void)glint::ParseFloat(text);
    (void)glint::UpperText(text);
    (void)glint::Utf16ToUtf8(glint::Utf8ToUtf16(text));
    return 0;
}
