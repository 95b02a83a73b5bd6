#include "platform/audio/module_music.h"

#include <sstream>

#include <libopenmpt/libopenmpt.hpp>

#include "engine/core/audio_device.h"

namespace glint {

struct TModuleMusic::Impl {
    std::unique_ptr<openmpt::module> module;
};

TModuleMusic::TModuleMusic(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TModuleMusic::~TModuleMusic() = default;

std::unique_ptr<TModuleMusic> TModuleMusic::Load(std::span<const std::byte> file, std::string& error)
{
    if (file.empty()) {
        error = "empty module file";
        return nullptr;
    }
    try {
        // libopenmpt's own notes (unknown effects and the like) are not failures.
        std::ostringstream notes;
        auto impl = std::make_unique<Impl>();
        impl->module = std::make_unique<openmpt::module>(file.data(), file.size(), notes);
        impl->module->set_repeat_count(-1);
        return std::unique_ptr<TModuleMusic>(new TModuleMusic(std::move(impl)));
    } catch (const std::exception& e) {
        error = std::string("not a playable module: ") + e.what();
    } catch (...) {
        error = "not a playable module";
    }
    return nullptr;
}

std::size_t TModuleMusic::Render(float* stereo, std::size_t frames) noexcept
{
    try {
        return m_impl->module->read_interleaved_stereo(kAudioOutputRate, frames, stereo);
    } catch (...) {
        // NOTE: this runs on the audio thread, where nothing may escape; a module that fails
        // to render simply ends.
        return 0;
    }
}

void TModuleMusic::Restart() noexcept
{
    try {
        m_impl->module->set_position_order_row(0, 0);
    } catch (...) {
    }
}

} // namespace glint
