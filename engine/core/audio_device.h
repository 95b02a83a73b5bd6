// The audio side of the platform seam: exactly the operations the engine's audio code makes of
// the sound library (start-up, output start and pause, module music, samples with a playback
// limit and their channels, attributes, timed volume slides, play, pause, stop, activity).
// The engine gets its device through CreateAudioDevice: the program installs the SDL mixer,
// tests a headless device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "engine/foundation/factory_slot.h"

namespace glint {

// A music, sample or channel handle. 0 is never a valid handle. The platform's handles carry
// their kind and a generation count, so 0, a freed (stale) handle or a handle of the wrong kind
// is harmless everywhere: the operation does nothing, activity answers Stopped and a channel
// request answers 0.
using AudioHandle = std::uint32_t;
inline constexpr AudioHandle kNoAudioHandle = 0;

// The output every device produces: 44100 frames per second, two channels.
inline constexpr int kAudioOutputRate = 44100;
inline constexpr int kAudioOutputChannels = 2;

// Attribute values with a meaning of their own. Volumes run 0..100 (linear amplitude, 100 =
// the file as recorded; values above 100 play as 100, other negatives as 0); pans run -100
// (left) .. 100 (right).
inline constexpr int kVolumeUnchanged = -1;
inline constexpr int kSlideToStop = -2; // slide target: fade to silence, then stop the channel
inline constexpr int kPanUnchanged = -101;

enum class TChannelActivity : int {
    Stopped = 0, // never played, stopped, ended, freed, or not a channel at all
    Playing = 1,
    Paused = 3, // a paused channel still counts as active
};

// A music handle is its own channel; a sample is only a source, and each of its simultaneous
// playbacks is a channel got from SampleGetChannel. Every channel operation accepts both music
// handles and sample channels and ignores anything else.
//
// Playback limit ("not only new"): SampleGetChannel hands out a new channel while the sample
// has fewer than its limit; at the limit it reuses the stopped channel used least recently;
// when every playback is busy (playing or paused) it answers 0: a playing sound is never cut
// off. A reused channel gets a new handle, so whoever still holds the old one sees a stopped
// channel. It also answers 0 for a handle that is not a live sample, and when the device has
// no channels left at all.
//
// Pan law: a balance that leaves the centre untouched. Pan p > 0 lowers the left side linearly
// to (100 - p) %, p < 0 the right side to (100 + p) %; the near side stays at full level.
class IAudioDevice {
public:
    IAudioDevice() = default;
    IAudioDevice(const IAudioDevice&) = delete;
    IAudioDevice& operator=(const IAudioDevice&) = delete;
    virtual ~IAudioDevice() = default;

    // Opens the default output at 44100 Hz stereo and starts it; false = no audio.
    [[nodiscard]] virtual bool Init() = 0;
    // Closes the output and frees every music and sample (their handles go stale).
    virtual void Free() = 0;
    // Resumes / pauses the whole output; paused, nothing advances (no playback, no slides).
    virtual void Start() = 0;
    virtual void Pause() = 0;

    // Module music from a whole file in memory (copied; the caller may free its buffer),
    // always looping. 0 when the data is no module the device can play. name is the file's
    // name for the failure's log line. (NOTE: every device repeats the same empty default.)
    [[nodiscard]] virtual AudioHandle MusicLoad(std::span<const std::byte> file, std::string_view name = {}) = 0;
    // A sample from a whole WAV or OGG Vorbis file in memory, decoded and resampled now;
    // maxPlaybacks below 1 counts as 1. 0 when the data cannot be decoded.
    [[nodiscard]] virtual AudioHandle SampleLoad(std::span<const std::byte> file, int maxPlaybacks, bool loop,
                                                 std::string_view name = {}) = 0;
    // A channel that plays the sample (see the playback limit above), stopped, at volume 100
    // and the centre pan; 0 for anything but a live sample.
    [[nodiscard]] virtual AudioHandle SampleGetChannel(AudioHandle sample) = 0;
    virtual void MusicFree(AudioHandle music) = 0;
    // Frees the sample and every channel of it.
    virtual void SampleFree(AudioHandle sample) = 0;
    // Stops every channel of the sample.
    virtual void SampleStop(AudioHandle sample) = 0;

    // Volume 0..100 or kVolumeUnchanged, pan -100..100 or kPanUnchanged. Setting a volume ends
    // a running volume slide of the channel.
    virtual void ChannelSetAttributes(AudioHandle channel, int volume, int pan) = 0;
    // Slides the volume linearly from where it is to the target over timeMs of played audio
    // (a paused or stopped channel's slide waits); kSlideToStop fades to silence and then stops
    // the channel; kVolumeUnchanged does nothing. A new slide replaces the running one.
    virtual void ChannelSlideAttributes(AudioHandle channel, int volume, int timeMs) = 0;
    // restart: from the beginning; otherwise a paused or stopped channel goes on from where it
    // was (a sample that had played to its end starts again).
    virtual void ChannelPlay(AudioHandle channel, bool restart) = 0;
    virtual void ChannelPause(AudioHandle channel) = 0;
    virtual void ChannelStop(AudioHandle channel) = 0;
    [[nodiscard]] virtual TChannelActivity ChannelIsActive(AudioHandle channel) = 0;
};

using AudioDeviceFactory = TFactorySlot<IAudioDevice>::Factory;

// Installs the factory and returns the previous one (an empty function removes it).
inline AudioDeviceFactory SetAudioDeviceFactory(AudioDeviceFactory factory)
{
    return TFactorySlot<IAudioDevice>::Set(std::move(factory));
}

// A new device from the installed factory (not yet initialised); nothing when no factory is
// installed, which the engine treats as no audio.
inline std::unique_ptr<IAudioDevice> CreateAudioDevice() { return TFactorySlot<IAudioDevice>::Create(); }

} // namespace glint
