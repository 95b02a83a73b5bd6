// The SDL output under the mixer: SDL_OpenAudioDevice on the default device with the mixer as
// callback; start and pause are SDL_PauseAudioDevice.
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/foundation/log.h"
#include "platform/audio/mixer.h"
#include "platform/sdl/sdl_audio.h"

namespace glint {

namespace {

constexpr const char* kTag = "audio";
// About 23 ms per callback: short enough for a click to follow the mouse, long enough not to
// starve on a busy desktop.
constexpr Uint16 kCallbackFrames = 1024;

class TSdlAudioOutput final : public IAudioOutput {
public:
    ~TSdlAudioOutput() override { Close(); }

    bool Open(TMixer& mixer) override
    {
        if (m_device != 0) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogError(kTag, std::string("no audio output: ") + SDL_GetError());
            return false;
        }
        m_mixer = &mixer;
        SDL_AudioSpec want{};
        want.freq = kAudioOutputRate;
        want.format = AUDIO_F32SYS;
        want.channels = kAudioOutputChannels;
        want.samples = kCallbackFrames;
        want.callback = &TSdlAudioOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The mixer renders floats or 16-bit integers itself; any other format, rate or layout
        // SDL converts to.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FORMAT_CHANGE);
        if (m_device != 0 && have.format != AUDIO_F32SYS && have.format != AUDIO_S16SYS) {
            SDL_CloseAudioDevice(m_device);
            m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (m_device == 0) {
            LogError(kTag, std::string("no audio output: ") + SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_mixer = nullptr;
            return false;
        }
        m_float = have.format == AUDIO_F32SYS;
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Close() override
    {
        if (m_device == 0) return;
        SDL_CloseAudioDevice(m_device); // waits for a running callback to finish
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_device = 0;
        m_mixer = nullptr;
    }

    void SetPaused(bool paused) override
    {
        if (m_device != 0) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<TSdlAudioOutput*>(userdata);
        const std::size_t bytes = length > 0 ? static_cast<std::size_t>(length) : 0;
        if (self->m_float) {
            self->m_mixer->Render(reinterpret_cast<float*>(stream), bytes / (sizeof(float) * kAudioOutputChannels));
        } else {
            self->m_mixer->RenderS16(reinterpret_cast<std::int16_t*>(stream),
                                     bytes / (sizeof(std::int16_t) * kAudioOutputChannels));
        }
    }

    TMixer* m_mixer = nullptr;
    SDL_AudioDeviceID m_device = 0;
    bool m_float = true;
};

} // namespace

std::unique_ptr<IAudioDevice> CreateSdlAudioDevice()
{
    return std::make_unique<TMixer>(std::make_unique<TSdlAudioOutput>(), &DecodeWavWithSdl);
}

} // namespace glint
