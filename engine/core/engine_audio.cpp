/*
 * Turns cues into device calls: a cue's resource name is looked up in the collection, the resource
 * gives a handle, and the device plays it. Three handle lists carry the state: the music stack,
 * whose last entry is the one meant to be heard, the sounds that hold the music down, and the
 * pairs that link a channel to its sample. Init must succeed first, as m_on gates the device
 * calls. Freeing a music or sample also takes it off the stack.
 */
#include "engine/core/engine_audio.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/resource.h"
#include "engine/core/resources/group_resource.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/log.h"
#include "engine/foundation/variant.h"
#include "engine/storage/data_path.h"

namespace glint {
namespace {

constexpr char kTag[] = "audio";

// A null collection or cue gives a null Ref, so callers need to test only the result.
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
    // A repeated call keeps the running device. After a failed start or a Free, m_on is false and
    // the next call puts a newly created device in its place.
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
    m_channelSamples.clear();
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
    if (!m_on) return;
    m_device->MusicFree(music);
    DropFreedMusic(music);
}

// Both callers test m_on first; there is no test here. An empty file counts as unreadable. The
// bytes live only until the return, so the device cannot keep the span.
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
    if (sample == kNoAudioHandle) return kNoAudioHandle;
    const AudioHandle channel = m_device->SampleGetChannel(sample);
    // A stack entry may be this channel, and the pair is what lets PlaysFreed recognise it when
    // the sample is freed.
    if (channel != kNoAudioHandle) m_channelSamples.emplace_back(channel, sample);
    return channel;
}

void TEngineAudio::FreeSample(AudioHandle sample)
{
    if (!m_on) return;
    m_device->SampleFree(sample);
    // Must come before the pairs are erased, because PlaysFreed reads them to match a channel on
    // the stack to its sample.
    DropFreedMusic(sample);
    std::erase_if(m_channelSamples, [sample](const auto& pair) { return pair.second == sample; });
}

// --- music ----------------------------------------------------------------------------------

AudioHandle TEngineAudio::ChannelOf(AudioHandle entry)
{
    // If the device has no channel to give for the entry, the entry is itself the channel.
    const AudioHandle channel = m_device->SampleGetChannel(entry);
    return channel != kNoAudioHandle ? channel : entry;
}

// The device's volume range: a volume from data or the options beyond it would overdrive the
// mix, and a negative one must never reach the device as "unchanged" or "stop".
int TEngineAudio::MusicDeviceVolume() const { return std::clamp(m_musicVolume, 0, 100); }

bool TEngineAudio::PlaysFreed(AudioHandle entry, AudioHandle freed) const
{
    if (entry == freed) return true;
    for (const auto& [channel, sample] : m_channelSamples)
        if (channel == entry) return sample == freed;
    return false;
}

// A freed music's entries could never be stopped again (their resource is gone), and the
// music below them would stay silent for good.
void TEngineAudio::DropFreedMusic(AudioHandle freed)
{
    if (m_musicStack.empty()) return;
    // Read before erasing, as back() may name another entry afterwards. With A, B, A on the stack,
    // freeing A leaves B, which fades in because the top was A; freeing B leaves A, A and starts
    // nothing.
    const bool wasTop = PlaysFreed(m_musicStack.back(), freed);
    std::erase_if(m_musicStack, [&](AudioHandle entry) { return PlaysFreed(entry, freed); });
    if (wasTop) ResumeTop();
}

void TEngineAudio::ResumeTop()
{
    if (m_musicStack.empty()) return;
    const AudioHandle top = ChannelOf(m_musicStack.back());
    // Silence comes first so that the play call is not heard at the old volume. With a music
    // volume of 0 or less there is no slide and the entry runs silent.
    m_device->ChannelSetAttributes(top, 0, kPanUnchanged);
    if (m_musicVolume > 0) m_device->ChannelSlideAttributes(top, MusicDeviceVolume(), kFadeMs);
    m_device->ChannelPlay(top, false);
}

AudioHandle TEngineAudio::PlayMusic(IMusic* music)
{
    if (!m_on) return kNoAudioHandle;
    Ref<IMusicResource> resource = ResourceOf<IMusicResource>(m_resources, music);
    if (!resource) return kNoAudioHandle;
    // Comes before GetHandle, so that a group answers with the member it has just drawn.
    resource->SelectMember();
    const AudioHandle channel = resource->GetHandle();
    if (channel == kNoAudioHandle) return kNoAudioHandle;
    if (!m_musicStack.empty()) m_device->ChannelSlideAttributes(ChannelOf(m_musicStack.back()), kSlideToStop, kFadeMs);
    // The same music may still be sounding or fading out from an earlier play, which has to end
    // before the new fade-in.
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
    // Only the top can be stopped; for a music lower down nothing changes. SelectMember is not
    // called, since a new draw could give another handle than the stacked one.
    if (handle == kNoAudioHandle || m_musicStack.empty() || m_musicStack.back() != handle) return;
    m_device->ChannelSlideAttributes(ChannelOf(m_musicStack.back()), kSlideToStop, kFadeMs);
    m_musicStack.pop_back();
    ResumeTop();
}

void TEngineAudio::SetMusicVolume(const TVariant& value)
{
    if (!m_on) return;
    const auto volume = value.ToInt();
    if (!volume) return;
    // Stored as given and clamped on use: 150 is kept as 150 but plays as 100.
    m_musicVolume = *volume;
    if (!m_musicStack.empty())
        m_device->ChannelSetAttributes(ChannelOf(m_musicStack.back()), MusicDeviceVolume(), kPanUnchanged);
}

void TEngineAudio::DuckMusic(int ms)
{
    if (!m_on || m_musicStack.empty()) return;
    if (ms == -1) ms = kDuckMs;
    const AudioHandle channel = ChannelOf(m_musicStack.back());
    // The slide to 0 leaves the channel running in silence, while a pause holds its position until
    // UnduckMusic(0) plays on from there.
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
        // A cue volume of 0 or less means the master volume alone. Cue 50, master 80 and sound
        // volume 70 give 50 * 80 / 100 = 40, then 40 * 70 / 100 = 28; cue 0 gives 80 * 70 / 100 =
        // 56.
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
    // Run at once, so that the music need not wait for the next housekeeping pass if this was the
    // last ducking sound.
    SoundHousekeeping();
}

bool TEngineAudio::IsChannelPlaying(AudioHandle channel)
{
    return m_on && m_device->ChannelIsActive(channel) == TChannelActivity::Playing;
}

void TEngineAudio::StopChannel(AudioHandle channel)
{
    if (m_on) m_device->ChannelStop(channel);
}

void TEngineAudio::StopAllSounds()
{
    if (!m_on || !m_resources) return;
    for (int i = 0; i < m_resources->GetCount(); ++i) {
        Ref<IResource> resource = m_resources->GetResource(TVariant(i));
        if (!Query<ISoundResource>(resource)) continue;
        // A group's current sample is only the member drawn last; the others may still play.
        if (auto* group = dynamic_cast<TGroupResource*>(resource.Get())) {
            IResourceCollection* members = group->GetMembers();
            for (int m = 0; members && m < members->GetCount(); ++m) {
                if (Ref<ISoundResource> member = Query<ISoundResource>(members->GetResource(TVariant(m))))
                    m_device->SampleStop(member->GetSample());
            }
        } else {
            m_device->SampleStop(Query<ISoundResource>(resource)->GetSample());
        }
    }
    SoundHousekeeping();
}

void TEngineAudio::SoundHousekeeping()
{
    // An empty list returns here, so the music is brought back once, by the pass that removes the
    // last entry, and a DuckMusic made without a sound stays in force.
    if (!m_on || m_duckList.empty()) return;
    // Backwards, so an erase shifts only entries already checked. Paused sounds are not Stopped
    // and keep the music down.
    for (std::size_t i = m_duckList.size(); i-- > 0;) {
        if (m_device->ChannelIsActive(m_duckList[i]) == TChannelActivity::Stopped)
            m_duckList.erase(m_duckList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_duckList.empty()) UnduckMusic(kDuckMs);
}

} // namespace glint
