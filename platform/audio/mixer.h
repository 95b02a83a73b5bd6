// Our own mixer: the IAudioDevice behind the program's sound. Float mixing into 44100 Hz stereo
// of module music (each music is its own channel) and of samples decoded and resampled at load
// time; volume, pan, timed linear volume slides advanced by rendered time, looping. The mixing
// core knows no output: an IAudioOutput (SDL's callback) pulls Render, and tests and the
// benchmark call Render themselves to mix offline into a buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/audio_device.h"
#include "platform/audio/pcm.h"

namespace glint {

class TMixer;
class TModuleMusic;

// Where the mixed sound goes. Once open, the output's own thread calls TMixer::Render or
// TMixer::RenderS16 for every buffer it needs.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Opens and starts the output at 44100 Hz stereo; false when there is none.
    [[nodiscard]] virtual bool Open(TMixer& mixer) = 0;
    // Closes the output; no Render call runs or follows once it returns.
    virtual void Close() = 0;
    virtual void SetPaused(bool paused) = 0;
};

class TMixer final : public IAudioDevice {
public:
    // Without an output the mixer renders only when called (offline); wavDecoder reads WAV
    // files (the SDL side supplies it; without one, WAV files are refused).
    explicit TMixer(std::unique_ptr<IAudioOutput> output = nullptr, PcmDecoder wavDecoder = nullptr);
    ~TMixer() override;
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    bool Init() override;
    void Free() override;
    void Start() override;
    void Pause() override;

    AudioHandle MusicLoad(std::span<const std::byte> file, std::string_view name = {}) override;
    AudioHandle SampleLoad(std::span<const std::byte> file, int maxPlaybacks, bool loop,
                           std::string_view name = {}) override;
    AudioHandle SampleGetChannel(AudioHandle sample) override;
    void MusicFree(AudioHandle music) override;
    void SampleFree(AudioHandle sample) override;
    void SampleStop(AudioHandle sample) override;

    void ChannelSetAttributes(AudioHandle channel, int volume, int pan) override;
    void ChannelSlideAttributes(AudioHandle channel, int volume, int timeMs) override;
    void ChannelPlay(AudioHandle channel, bool restart) override;
    void ChannelPause(AudioHandle channel) override;
    void ChannelStop(AudioHandle channel) override;
    TChannelActivity ChannelIsActive(AudioHandle channel) override;

    // Mixes the next frames into out (interleaved stereo, samples clipped to -1..1). While the
    // whole output is paused it writes silence and nothing advances. Safe on the output thread:
    // it takes only the mixer's lock and allocates nothing (module rendering aside).
    void Render(float* out, std::size_t frames) noexcept;
    void RenderS16(std::int16_t* out, std::size_t frames) noexcept;

    // Frames mixed per step of the render loop; slides are exact to the frame within a step.
    static constexpr std::size_t kBlockFrames = 512;

private:
    struct Slide {
        bool active = false;
        bool stopAtEnd = false;
        float from = 0.0f;
        float to = 0.0f;
        std::uint64_t total = 0; // frames
        std::uint64_t done = 0;
    };
    // What every channel has, music or sample playback.
    struct Voice {
        TChannelActivity state = TChannelActivity::Stopped;
        float volume = 100.0f; // 0..100
        int pan = 0;           // -100..100
        Slide slide;
    };
    struct MusicSlot {
        std::uint32_t generation = 1;
        std::unique_ptr<TModuleMusic> module; // empty = free slot
        Voice voice;
    };
    struct SampleSlot {
        std::uint32_t generation = 1;
        bool used = false;
        TPcmBuffer pcm; // at the output rate
        bool loop = false;
        std::size_t maxPlaybacks = 1;
        std::vector<std::uint32_t> channels; // indices into m_channels
    };
    struct ChannelSlot {
        std::uint32_t generation = 1;
        bool used = false;
        std::uint32_t sample = 0; // index into m_samples
        std::size_t position = 0; // next frame
        std::uint64_t order = 0;  // last handed out or started, for the playback rule
        Voice voice;
    };

    // The voice a handle names (music or sample channel) under the lock; nullptr otherwise.
    Voice* FindVoiceLocked(AudioHandle channel);
    SampleSlot* FindSampleLocked(AudioHandle sample);
    void ReleaseAllLocked(std::vector<TPcmBuffer>& pcmGarbage, std::vector<std::unique_ptr<TModuleMusic>>& moduleGarbage);
    void MixBlockLocked(float* acc, std::size_t frames) noexcept;
    // Applies the voice's gain (volume with its slide, and pan) to frames of stereo source
    // and adds them to acc; ends the voice when a stopping slide completes.
    static void ApplyVoice(Voice& voice, const float* source, float* acc, std::size_t frames) noexcept;
    static void StartSlide(Voice& voice, int volume, int timeMs);

    std::mutex m_lock;
    std::unique_ptr<IAudioOutput> m_output;
    PcmDecoder m_wavDecoder;
    bool m_open = false;
    bool m_outputPaused = false;
    std::uint64_t m_order = 0;
    std::vector<MusicSlot> m_musics;
    std::vector<SampleSlot> m_samples;
    std::vector<ChannelSlot> m_channels;
    std::vector<std::uint32_t> m_freeChannels;
    // Scratch for the render loop, kept here so that rendering never allocates.
    std::array<float, kBlockFrames * 2> m_source{};
    std::array<float, kBlockFrames * 2> m_mix{};
};

} // namespace glint
