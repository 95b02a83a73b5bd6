/*
 * Loads module bytes with libopenmpt, copies out the format name, length and counts, and renders
 * the sound in chunks into two float vectors. Loader messages are collected in the result through
 * a callback. The module handle lives only inside the one function, which frees it before
 * returning.
 */
#include "tools/musicgen/module_check.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

#include "engine/foundation/convert.h"

namespace glint::music {

namespace {

constexpr size_t kChunkFrames = 4096;

void KeepMessage(const char* message, void* user)
{
    if (message != nullptr) static_cast<std::vector<std::string>*>(user)->emplace_back(message);
}

} // namespace

std::optional<TModuleRender> RenderModule(const std::vector<uint8_t>& bytes, int sampleRate, double seconds, int repeats)
{
    TModuleRender r;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), KeepMessage, &r.messages,
                                                             openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                                             nullptr);
    if (mod == nullptr) return std::nullopt;
    // libopenmpt allocates this string, so it is copied first and then handed back to the library
    // to free.
    if (const char* type = openmpt_module_get_metadata(mod, "type")) {
        r.type = type;
        openmpt_free_string(type);
    }
    r.duration = openmpt_module_get_duration_seconds(mod);
    r.channels = openmpt_module_get_num_channels(mod);
    r.patterns = openmpt_module_get_num_patterns(mod);
    r.orders = openmpt_module_get_num_orders(mod);
    r.instruments = openmpt_module_get_num_instruments(mod);
    openmpt_module_set_repeat_count(mod, repeats);
    // A negative length becomes zero frames; 600 s at 44100 Hz asks for 26,460,000.
    const auto wanted = static_cast<size_t>(std::max(0, RoundHalfEven(seconds * sampleRate)));
    std::vector<float> left(kChunkFrames);
    std::vector<float> right(kChunkFrames);
    while (r.left.size() < wanted) {
        const size_t ask = std::min(kChunkFrames, wanted - r.left.size());
        const size_t got = openmpt_module_read_float_stereo(mod, sampleRate, ask, left.data(), right.data());
        // Zero frames means the song has ended, so the result may be shorter than requested.
        if (got == 0) break;
        r.left.insert(r.left.end(), left.begin(), left.begin() + static_cast<ptrdiff_t>(got));
        r.right.insert(r.right.end(), right.begin(), right.begin() + static_cast<ptrdiff_t>(got));
    }
    // The module holds a pointer to r.messages, so it is destroyed before r leaves the function.
    openmpt_module_destroy(mod);
    return r;
}

} // namespace glint::music
