// Audio devices without sound: the silent device (no audio library: everything does nothing
// and answers 0, so the game runs silent) and the recording device that tests of the engine's
// audio logic run against (every call kept in order, plausible handles, activity under the
// test's control).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/audio_device.h"

namespace glint {

class TSilentAudioDevice final : public IAudioDevice {
public:
    bool Init() override { return false; }
    void Free() override {}
    void Start() override {}
    void Pause() override {}
    AudioHandle MusicLoad(std::span<const std::byte>, std::string_view = {}) override { return kNoAudioHandle; }
    AudioHandle SampleLoad(std::span<const std::byte>, int, bool, std::string_view = {}) override
    {
        return kNoAudioHandle;
    }
    AudioHandle SampleGetChannel(AudioHandle) override { return kNoAudioHandle; }
    void MusicFree(AudioHandle) override {}
    void SampleFree(AudioHandle) override {}
    void SampleStop(AudioHandle) override {}
    void ChannelSetAttributes(AudioHandle, int, int) override {}
    void ChannelSlideAttributes(AudioHandle, int, int) override {}
    void ChannelPlay(AudioHandle, bool) override {}
    void ChannelPause(AudioHandle) override {}
    void ChannelStop(AudioHandle) override {}
    TChannelActivity ChannelIsActive(AudioHandle) override { return TChannelActivity::Stopped; }
};

enum class TAudioOp {
    Init,
    Free,
    Start,
    Pause,
    MusicLoad,         // args: file size in bytes; name
    SampleLoad,        // args: file size, maxPlaybacks, loop (0/1); name
    SampleGetChannel,  // args: sample
    MusicFree,         // args: music
    SampleFree,        // args: sample
    SampleStop,        // args: sample
    ChannelSetAttributes,   // args: channel, volume, pan
    ChannelSlideAttributes, // args: channel, volume, timeMs
    ChannelPlay,       // args: channel, restart (0/1)
    ChannelPause,      // args: channel
    ChannelStop,       // args: channel
    ChannelIsActive,   // args: channel
};

const char* AudioOpName(TAudioOp op);

struct TAudioCall {
    TAudioOp op = TAudioOp::Init;
    std::vector<std::int64_t> args;
    std::string name; // the file name a load passed
    // What the call answered: a handle, the activity as its number, Init's 0 or 1; else 0.
    std::int64_t result = 0;

    bool operator==(const TAudioCall&) const = default;
    // "ChannelSlideAttributes(3221291009, -2, 2000) -> 0", "SampleLoad(120, 1, 0, \"a.wav\") -> 2147549184"
    std::string ToText() const;
};
std::ostream& operator<<(std::ostream& out, const TAudioCall& call);

class TRecordingAudioDevice final : public IAudioDevice {
public:
    bool Init() override;
    void Free() override;
    void Start() override;
    void Pause() override;
    AudioHandle MusicLoad(std::span<const std::byte> file, std::string_view name = {}) override;
    AudioHandle SampleLoad(std::span<const std::byte> file, int maxPlaybacks, bool loop,
                           std::string_view name = {}) override;
    // Follows the mixer's playback rule, so the handles a test sees are the ones the program
    // would get.
    AudioHandle SampleGetChannel(AudioHandle sample) override;
    void MusicFree(AudioHandle music) override;
    void SampleFree(AudioHandle sample) override;
    void SampleStop(AudioHandle sample) override;
    void ChannelSetAttributes(AudioHandle channel, int volume, int pan) override;
    // Slides do not run here: a slide to kSlideToStop keeps the channel playing until the test
    // calls FinishSlides (or sets the activity itself).
    void ChannelSlideAttributes(AudioHandle channel, int volume, int timeMs) override;
    void ChannelPlay(AudioHandle channel, bool restart) override;
    void ChannelPause(AudioHandle channel) override;
    void ChannelStop(AudioHandle channel) override;
    TChannelActivity ChannelIsActive(AudioHandle channel) override;

    const std::vector<TAudioCall>& Calls() const { return m_calls; }
    // The calls of one kind, in order.
    std::vector<TAudioCall> Calls(TAudioOp op) const;
    void ClearCalls() { m_calls.clear(); }

    // What Init answers (true unless told otherwise) and whether loads fail (answer 0).
    void SetInitResult(bool ok) { m_initResult = ok; }
    void SetLoadsFail(bool fail) { m_loadsFail = fail; }
    // Sets the activity of a live music or channel, as if the sound had ended or been paused.
    void SetActivity(AudioHandle channel, TChannelActivity activity);
    // Ends every pending slide to kSlideToStop: those channels stop.
    void FinishSlides();

private:
    struct Playable {
        std::uint32_t generation = 1;
        bool live = false;
        TChannelActivity activity = TChannelActivity::Stopped;
        bool stopPending = false;
        std::uint32_t sample = 0; // channels: index of their sample
        std::uint64_t order = 0;
    };
    struct SampleRecord {
        std::uint32_t generation = 1;
        bool live = false;
        std::size_t maxPlaybacks = 1;
        std::vector<std::uint32_t> channels;
    };

    AudioHandle Record(TAudioOp op, std::vector<std::int64_t> args, AudioHandle result, std::string_view name = {});
    Playable* FindPlayable(AudioHandle handle);
    SampleRecord* FindSample(AudioHandle handle);

    std::vector<TAudioCall> m_calls;
    std::vector<Playable> m_musics;
    std::vector<Playable> m_channels;
    std::vector<SampleRecord> m_samples;
    std::uint64_t m_order = 0;
    bool m_initResult = true;
    bool m_loadsFail = false;
};

} // namespace glint
