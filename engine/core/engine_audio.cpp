#include "engine/core/engine_audio.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/resource.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/log.h"
#include "engine/foundation/variant.h"
#include "engine/storage/data_path.h"

namespace glint {
namespace {

constexpr char kTag[] = "audio";

template <class Resource, class Cue>
Ref<Resource> ResourceOf(IResourceCollection* resources, Cue* cue)
{
    if (!resources || !cue) return nullptr;
    return Query<Resource>(resources->GetResource(TVariant(cue->GetResourceName())));
}

} // namespace

TEngineAudio::TEngineAudio(IResourceCollection* resources) : m_resources(resources) {}

TEngineAudio::~TEngineAudio() { Free(); }

bool TEngineAudio::Init()
{
    if (m_on) return true;
    m_device = CreateAudioDevice();
    if (!m_device) return false;
    m_on = m_device->Init();
    return m_on;
}

void TEngineAudio::Free()
{
    if (!m_on) return;
    m_on = false;
    m_device->Free();
    m_musicStack.clear();
    m_duckList.clear();
}

void TEngineAudio::Start()
{
    if (m_on) m_device->Start();
}

void TEngineAudio::Pause()
{
    if (m_on) m_device->Pause();
}

// --- loaders --------------------------------------------------------------------------------

AudioHandle TEngineAudio::LoadMusic(std::string_view fileName)
{
    if (!m_on) return kNoAudioHandle;
    const std::string bytes = ReadDataFile(fileName);
    if (bytes.empty()) {
        LogError(kTag, "cannot read the music file " + std::string(fileName));
        return kNoAudioHandle;
    }
    return m_device->MusicLoad(std::as_bytes(std::span(bytes.data(), bytes.size())), fileName);
}

void TEngineAudio::FreeMusic(AudioHandle music)
{
    if (m_on) m_device->MusicFree(music);
}

AudioHandle TEngineAudio::LoadSampleData(std::string_view fileName, int maxPlaybacks, bool loop)
{
    const std::string bytes = ReadDataFile(fileName);
    if (bytes.empty()) {
        LogError(kTag, "cannot read the sample file " + std::string(fileName));
        return kNoAudioHandle;
    }
    return m_device->SampleLoad(std::as_bytes(std::span(bytes.data(), bytes.size())), maxPlaybacks, loop, fileName);
}

AudioHandle TEngineAudio::LoadSample(std::string_view fileName, int maxPlaybacks, bool loop)
{
    if (!m_on) return kNoAudioHandle;
    return LoadSampleData(fileName, maxPlaybacks, loop);
}

AudioHandle TEngineAudio::LoadSampleChannel(std::string_view fileName, AudioHandle& sample)
{
    sample = kNoAudioHandle;
    if (!m_on) return kNoAudioHandle;
    sample = LoadSampleData(fileName, 1, true);
    return sample != kNoAudioHandle ? m_device->SampleGetChannel(sample) : kNoAudioHandle;
}

void TEngineAudio::FreeSample(AudioHandle sample)
{
    if (m_on) m_device->SampleFree(sample);
}

// --- music ----------------------------------------------------------------------------------

AudioHandle TEngineAudio::ChannelOf(AudioHandle entry)
{
    const AudioHandle channel = m_device->SampleGetChannel(entry);
    return channel != kNoAudioHandle ? channel : entry;
}

int TEngineAudio::MusicDeviceVolume() const { return std::max(m_musicVolume, 0); }

AudioHandle TEngineAudio::PlayMusic(IMusic* music)
{
    if (!m_on) return kNoAudioHandle;
    Ref<IMusicResource> resource = ResourceOf<IMusicResource>(m_resources, music);
    if (!resource) return kNoAudioHandle;
    resource->SelectMember();
    const AudioHandle channel = resource->GetHandle();
    if (channel == kNoAudioHandle) return kNoAudioHandle;
    if (!m_musicStack.empty()) m_device->ChannelSlideAttributes(ChannelOf(m_musicStack.back()), kSlideToStop, kFadeMs);
    if (m_device->ChannelIsActive(channel) != TChannelActivity::Stopped) m_device->ChannelStop(channel);
    m_musicStack.push_back(channel);
    m_device->ChannelSetAttributes(channel, 0, kPanUnchanged);
    m_device->ChannelSlideAttributes(channel, MusicDeviceVolume(), kFadeMs);
    m_device->ChannelPlay(channel, true);
    return channel;
}

void TEngineAudio::StopMusic(IMusic* music)
{
    if (!m_on) return;
    Ref<IMusicResource> resource = ResourceOf<IMusicResource>(m_resources, music);
    if (!resource) return;
    const AudioHandle handle = resource->GetHandle();
    if (handle == kNoAudioHandle || m_musicStack.empty() || m_musicStack.back() != handle) return;
    m_device->ChannelSlideAttributes(ChannelOf(m_musicStack.back()), kSlideToStop, kFadeMs);
    m_musicStack.pop_back();
    if (m_musicStack.empty()) return;
    const AudioHandle below = ChannelOf(m_musicStack.back());
    m_device->ChannelSetAttributes(below, 0, kPanUnchanged);
    if (m_musicVolume > 0) m_device->ChannelSlideAttributes(below, MusicDeviceVolume(), kFadeMs);
    m_device->ChannelPlay(below, false);
}

void TEngineAudio::SetMusicVolume(const TVariant& value)
{
    if (!m_on) return;
    const auto volume = value.ToInt();
    if (!volume) return;
    m_musicVolume = *volume;
    if (!m_musicStack.empty())
        m_device->ChannelSetAttributes(ChannelOf(m_musicStack.back()), MusicDeviceVolume(), kPanUnchanged);
}

void TEngineAudio::DuckMusic(int ms)
{
    if (!m_on || m_musicStack.empty()) return;
    if (ms == -1) ms = kDuckMs;
    const AudioHandle channel = ChannelOf(m_musicStack.back());
    if (ms == 0) m_device->ChannelPause(channel);
    else m_device->ChannelSlideAttributes(channel, 0, ms);
}

void TEngineAudio::UnduckMusic(int ms)
{
    if (!m_on || m_musicStack.empty()) return;
    if (ms == -1) ms = kDuckMs;
    const AudioHandle channel = ChannelOf(m_musicStack.back());
    if (ms == 0) m_device->ChannelPlay(channel, false);
    else m_device->ChannelSlideAttributes(channel, MusicDeviceVolume(), ms);
}

// --- sounds ---------------------------------------------------------------------------------

void TEngineAudio::SetSoundVolume(const TVariant& value)
{
    if (!m_on) return;
    if (const auto volume = value.ToInt()) m_soundVolume = std::clamp(*volume, 0, 100);
}

AudioHandle TEngineAudio::PlaySound(ISound* sound)
{
    Ref<ISoundResource> resource = ResourceOf<ISoundResource>(m_resources, sound);
    if (!resource) return kNoAudioHandle;
    resource->SelectMember();
    AudioHandle channel = kNoAudioHandle;
    const AudioHandle sample = resource->GetSample();
    if (m_on && sample != kNoAudioHandle) {
        channel = m_device->SampleGetChannel(sample);
        // 64 bits: a cue volume from data may be any 32-bit number.
        const int64_t master = resource->GetMasterVolume();
        const int64_t cueVolume = sound->GetVolume();
        const int64_t v = cueVolume > 0 ? cueVolume * master / 100 : master;
        // The device plays anything above 100 as 100; below 0 would name its special values.
        const auto volume = static_cast<int>(std::clamp<int64_t>(v * m_soundVolume / 100, 0, 100));
        m_device->ChannelSetAttributes(channel, volume, sound->GetPan());
        m_device->ChannelPlay(channel, true);
    }
    // Only a cue that plays ducks: without a channel (no audio, no sample, every playback
    // busy) the music would dip for nothing.
    if (sound->GetMuteMusic() && channel != kNoAudioHandle) {
        m_duckList.push_back(channel);
        DuckMusic(kDuckMs);
    }
    return channel;
}

void TEngineAudio::StopSound(ISound* sound)
{
    Ref<ISoundResource> resource = ResourceOf<ISoundResource>(m_resources, sound);
    if (!resource || !m_on) return;
    m_device->SampleStop(resource->GetSample());
    SoundHousekeeping();
}

void TEngineAudio::StopAllSounds()
{
    if (!m_on || !m_resources) return;
    for (int i = 0; i < m_resources->GetCount(); ++i) {
        if (Ref<ISoundResource> resource = Query<ISoundResource>(m_resources->GetResource(TVariant(i))))
            m_device->SampleStop(resource->GetSample());
    }
    SoundHousekeeping();
}

void TEngineAudio::SoundHousekeeping()
{
    if (!m_on || m_duckList.empty()) return;
    for (std::size_t i = m_duckList.size(); i-- > 0;) {
        if (m_device->ChannelIsActive(m_duckList[i]) == TChannelActivity::Stopped)
            m_duckList.erase(m_duckList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_duckList.empty()) UnduckMusic(kDuckMs);
}

} // namespace glint
