// Sound samples and music pieces as resources: their data lives in the audio device, reached
// through the owner's loaders (LoadSample, LoadMusic, LoadSampleChannel and the frees). These
// classes only load, free and answer handles; playing is the engine's.
#pragma once

#include <string_view>

#include "engine/core/resource.h"

namespace glint {

class TSoundResource : public TResource, public virtual ISoundResource {
public:
    static constexpr std::string_view kTypeKey = "SoundResource";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    // Keeps a sample it already holds.
    void LoadData() override;
    void UnloadData() override;
    // "maxplaybacks" 0 becomes 1 first.
    void SetOwner(IResourceOwner* owner) override;

    // Loads first when the resource waits to be loaded on demand.
    AudioHandle GetSample() override;
    int GetMasterVolume() override { return m_masterVolume; }
    void SelectMember() override {}

private:
    int m_maxPlaybacks = 0;   // 0..65535
    int m_masterVolume = 100; // 0..100
    AudioHandle m_sample = kNoAudioHandle;
};

class TMusicResource : public TResource, public virtual IMusicResource {
public:
    static constexpr std::string_view kTypeKey = "MusicResource";

    enum Format : int { kFormatMo3 = 0, kFormatOgg = 1 };
    static constexpr const char* kMusicFormats = "/mo3/ogg";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    // "mo3": module music; "ogg": a looping sample and the channel that plays it. Keeps a
    // handle it already holds.
    void LoadData() override;
    void UnloadData() override;

    // Loads first when the resource waits to be loaded on demand.
    AudioHandle GetHandle() override;
    int GetFormat() override { return m_format; }
    void SelectMember() override {}

private:
    int m_format = kFormatMo3;
    AudioHandle m_handle = kNoAudioHandle;
    AudioHandle m_sample = kNoAudioHandle; // ogg only: the sample behind the channel
};

} // namespace glint
