// The engine's audio: the device's start and end, the loaders that resources call, and the
// playing of cues: music on a stack with cross-fades, sound cues with their volume arithmetic,
// ducking of the music under "mutemusic" cues and the per-frame housekeeping of ended cues.
// Without a device, or when it does not start, audio is off and every operation does nothing.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/audio_device.h"

namespace glint {

class IMusic;
class IResourceCollection;
class ISound;
class TVariant;

class TEngineAudio {
public:
    static constexpr int kFadeMs = 2000; // music cross-fades
    static constexpr int kDuckMs = 100;  // ducking under "mutemusic" cues

    // Resources are looked up by name in the engine's collection, which outlives this object.
    explicit TEngineAudio(IResourceCollection* resources);
    ~TEngineAudio();
    TEngineAudio(const TEngineAudio&) = delete;
    TEngineAudio& operator=(const TEngineAudio&) = delete;

    // A device from the installed factory, started; false (audio off) without one or when it
    // does not start.
    [[nodiscard]] bool Init();
    // Frees the device's output and everything loaded; audio is off afterwards. NOTE: the
    // device object itself stays until this object goes, so that tests can read what it did.
    void Free();

    // The whole output, with the window focus.
    void Start();
    void Pause();

    // The loaders of IResourceOwner: the whole file read by the data-path rules, then handed
    // to the device. 0 with audio off or when the file cannot be read or decoded.
    AudioHandle LoadMusic(std::string_view fileName);
    void FreeMusic(AudioHandle music);
    AudioHandle LoadSample(std::string_view fileName, int maxPlaybacks, bool loop);
    // A looping one-playback sample and a channel of it.
    AudioHandle LoadSampleChannel(std::string_view fileName, AudioHandle& sample);
    void FreeSample(AudioHandle sample);

    AudioHandle PlayMusic(IMusic* music);
    void StopMusic(IMusic* music);
    AudioHandle PlaySound(ISound* sound);
    void StopSound(ISound* sound);
    void StopAllSounds();
    // One channel of a played cue: Playing exactly (a paused one is not), and stopping it.
    // Nothing with audio off.
    bool IsChannelPlaying(AudioHandle channel);
    void StopChannel(AudioHandle channel);

    // The value as an integer; one that is not a number changes nothing. The music volume is
    // applied to the playing music at once; the sound volume is kept within 0..100.
    void SetMusicVolume(const TVariant& value);
    void SetSoundVolume(const TVariant& value);

    // On the top of the music stack; -1 means kDuckMs, 0 pauses / resumes.
    void DuckMusic(int ms);
    void UnduckMusic(int ms);
    // Drops the ended "mutemusic" cues; when the last one has ended the music comes back.
    void SoundHousekeeping();

private:
    // The channel that plays a stack entry.
    AudioHandle ChannelOf(AudioHandle entry);
    AudioHandle LoadSampleData(std::string_view fileName, int maxPlaybacks, bool loop);
    // MusicVolume as the device takes it: the device's own special negative values (unchanged,
    // slide to stop) are never passed for a volume.
    int MusicDeviceVolume() const;
    // Whether a stack entry plays the freed music or sample.
    bool PlaysFreed(AudioHandle entry, AudioHandle freed) const;
    // Drops the stack entries that play it; when the top went, the one below comes back.
    void DropFreedMusic(AudioHandle freed);
    // The top entry fades in again from silence and resumes where it was.
    void ResumeTop();

    IResourceCollection* m_resources;
    std::unique_ptr<IAudioDevice> m_device;
    bool m_on = false;
    std::vector<AudioHandle> m_musicStack;
    std::vector<AudioHandle> m_duckList;
    // The channel LoadSampleChannel made of each OGG music's sample.
    std::vector<std::pair<AudioHandle, AudioHandle>> m_channelSamples;
    int m_musicVolume = 30;
    int m_soundVolume = 70;
};

} // namespace glint
