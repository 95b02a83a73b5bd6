#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <ostream>

#include "platform/audio/audio_handles.h"

namespace glint {

const char* AudioOpName(AudioOp op)
{
    switch (op) {
    case AudioOp::Init: return "Init";
    case AudioOp::Free: return "Free";
    case AudioOp::Start: return "Start";
    case AudioOp::Pause: return "Pause";
    case AudioOp::MusicLoad: return "MusicLoad";
    case AudioOp::SampleLoad: return "SampleLoad";
    case AudioOp::SampleGetChannel: return "SampleGetChannel";
    case AudioOp::MusicFree: return "MusicFree";
    case AudioOp::SampleFree: return "SampleFree";
    case AudioOp::SampleStop: return "SampleStop";
    case AudioOp::ChannelSetAttributes: return "ChannelSetAttributes";
    case AudioOp::ChannelSlideAttributes: return "ChannelSlideAttributes";
    case AudioOp::ChannelPlay: return "ChannelPlay";
    case AudioOp::ChannelPause: return "ChannelPause";
    case AudioOp::ChannelStop: return "ChannelStop";
    case AudioOp::ChannelIsActive: return "ChannelIsActive";
    }
    return "?";
}

std::string AudioCall::ToText() const
{
    std::string text = AudioOpName(op);
    text += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(args[i]);
    }
    if (op == AudioOp::MusicLoad || op == AudioOp::SampleLoad) {
        text += ", \"";
        text += name;
        text += '"';
    }
    text += ") -> ";
    text += std::to_string(result);
    return text;
}

std::ostream& operator<<(std::ostream& out, const AudioCall& call) { return out << call.ToText(); }

AudioHandle RecordingAudioDevice::Record(AudioOp op, std::vector<std::int64_t> args, AudioHandle result,
                                         std::string_view name)
{
    m_calls.push_back({op, std::move(args), std::string(name), static_cast<std::int64_t>(result)});
    return result;
}

std::vector<AudioCall> RecordingAudioDevice::Calls(AudioOp op) const
{
    std::vector<AudioCall> calls;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
                 [op](const AudioCall& call) { return call.op == op; });
    return calls;
}

bool RecordingAudioDevice::Init() { return Record(AudioOp::Init, {}, m_initResult ? 1 : 0) != 0; }

void RecordingAudioDevice::Free()
{
    Record(AudioOp::Free, {}, 0);
    for (Playable& p : m_musics) {
        if (p.live) p.generation = NextAudioGeneration(p.generation);
        p = Playable{p.generation};
    }
    for (Playable& p : m_channels) {
        if (p.live) p.generation = NextAudioGeneration(p.generation);
        p = Playable{p.generation};
    }
    for (SampleRecord& s : m_samples) {
        if (s.live) s.generation = NextAudioGeneration(s.generation);
        s = SampleRecord{s.generation, false, 1, {}};
    }
}

void RecordingAudioDevice::Start() { Record(AudioOp::Start, {}, 0); }

void RecordingAudioDevice::Pause() { Record(AudioOp::Pause, {}, 0); }

AudioHandle RecordingAudioDevice::MusicLoad(std::span<const std::byte> file, std::string_view name)
{
    AudioHandle handle = kNoAudioHandle;
    if (!m_loadsFail && m_musics.size() < kMaxAudioSlots) {
        m_musics.push_back(Playable{1, true});
        handle = MakeAudioHandle(AudioHandleKind::Music, 1, static_cast<std::uint32_t>(m_musics.size() - 1));
    }
    return Record(AudioOp::MusicLoad, {static_cast<std::int64_t>(file.size())}, handle, name);
}

AudioHandle RecordingAudioDevice::SampleLoad(std::span<const std::byte> file, int maxPlaybacks, bool loop,
                                             std::string_view name)
{
    AudioHandle handle = kNoAudioHandle;
    if (!m_loadsFail && m_samples.size() < kMaxAudioSlots) {
        m_samples.push_back(SampleRecord{1, true, static_cast<std::size_t>(std::clamp(maxPlaybacks, 1, 0xFFFF)), {}});
        handle = MakeAudioHandle(AudioHandleKind::Sample, 1, static_cast<std::uint32_t>(m_samples.size() - 1));
    }
    return Record(AudioOp::SampleLoad, {static_cast<std::int64_t>(file.size()), maxPlaybacks, loop ? 1 : 0}, handle,
                  name);
}

AudioHandle RecordingAudioDevice::SampleGetChannel(AudioHandle sample)
{
    AudioHandle handle = kNoAudioHandle;
    if (SampleRecord* record = FindSample(sample)) {
        std::vector<PlaybackSlotState> states;
        for (std::uint32_t c : record->channels)
            states.push_back({m_channels[c].activity != ChannelActivity::Stopped, m_channels[c].order});
        const PlaybackChoice choice = ChoosePlaybackSlot(states, record->maxPlaybacks);
        std::optional<std::uint32_t> index;
        if (choice.kind == PlaybackChoice::Reuse) {
            index = record->channels[choice.slot];
            m_channels[*index].generation = NextAudioGeneration(m_channels[*index].generation);
        } else if (choice.kind == PlaybackChoice::New && m_channels.size() < kMaxAudioSlots) {
            m_channels.emplace_back();
            index = static_cast<std::uint32_t>(m_channels.size() - 1);
            record->channels.push_back(*index);
        }
        if (index) {
            Playable& channel = m_channels[*index];
            channel = Playable{channel.generation, true, ChannelActivity::Stopped, false, SplitAudioHandle(sample).index,
                               ++m_order};
            handle = MakeAudioHandle(AudioHandleKind::Channel, channel.generation, *index);
        }
    }
    return Record(AudioOp::SampleGetChannel, {sample}, handle);
}

void RecordingAudioDevice::MusicFree(AudioHandle music)
{
    Record(AudioOp::MusicFree, {music}, 0);
    if (SplitAudioHandle(music).kind != AudioHandleKind::Music) return;
    if (Playable* p = FindPlayable(music)) *p = Playable{NextAudioGeneration(p->generation)};
}

void RecordingAudioDevice::SampleFree(AudioHandle sample)
{
    Record(AudioOp::SampleFree, {sample}, 0);
    SampleRecord* record = FindSample(sample);
    if (!record) return;
    for (std::uint32_t c : record->channels) m_channels[c] = Playable{NextAudioGeneration(m_channels[c].generation)};
    // The channel slots of a freed sample are not handed out again here; a test never needs
    // that many.
    *record = SampleRecord{NextAudioGeneration(record->generation), false, 1, {}};
}

void RecordingAudioDevice::SampleStop(AudioHandle sample)
{
    Record(AudioOp::SampleStop, {sample}, 0);
    if (SampleRecord* record = FindSample(sample)) {
        for (std::uint32_t c : record->channels) {
            m_channels[c].activity = ChannelActivity::Stopped;
            m_channels[c].stopPending = false;
        }
    }
}

void RecordingAudioDevice::ChannelSetAttributes(AudioHandle channel, int volume, int pan)
{
    Record(AudioOp::ChannelSetAttributes, {channel, volume, pan}, 0);
    if (Playable* p = FindPlayable(channel); p && volume != kVolumeUnchanged) p->stopPending = false;
}

void RecordingAudioDevice::ChannelSlideAttributes(AudioHandle channel, int volume, int timeMs)
{
    Record(AudioOp::ChannelSlideAttributes, {channel, volume, timeMs}, 0);
    Playable* p = FindPlayable(channel);
    if (!p || volume == kVolumeUnchanged) return;
    p->stopPending = volume == kSlideToStop;
    if (p->stopPending && timeMs <= 0) {
        p->activity = ChannelActivity::Stopped;
        p->stopPending = false;
    }
}

void RecordingAudioDevice::ChannelPlay(AudioHandle channel, bool restart)
{
    Record(AudioOp::ChannelPlay, {channel, restart ? 1 : 0}, 0);
    if (Playable* p = FindPlayable(channel)) {
        p->activity = ChannelActivity::Playing;
        p->order = ++m_order;
    }
}

void RecordingAudioDevice::ChannelPause(AudioHandle channel)
{
    Record(AudioOp::ChannelPause, {channel}, 0);
    if (Playable* p = FindPlayable(channel); p && p->activity == ChannelActivity::Playing)
        p->activity = ChannelActivity::Paused;
}

void RecordingAudioDevice::ChannelStop(AudioHandle channel)
{
    Record(AudioOp::ChannelStop, {channel}, 0);
    if (Playable* p = FindPlayable(channel)) {
        p->activity = ChannelActivity::Stopped;
        p->stopPending = false;
    }
}

ChannelActivity RecordingAudioDevice::ChannelIsActive(AudioHandle channel)
{
    const Playable* p = FindPlayable(channel);
    const ChannelActivity activity = p ? p->activity : ChannelActivity::Stopped;
    Record(AudioOp::ChannelIsActive, {channel}, static_cast<AudioHandle>(activity));
    return activity;
}

void RecordingAudioDevice::SetActivity(AudioHandle channel, ChannelActivity activity)
{
    if (Playable* p = FindPlayable(channel)) {
        p->activity = activity;
        p->stopPending = false;
    }
}

void RecordingAudioDevice::FinishSlides()
{
    for (std::vector<Playable>* list : {&m_musics, &m_channels}) {
        for (Playable& p : *list) {
            if (!p.live || !p.stopPending) continue;
            p.activity = ChannelActivity::Stopped;
            p.stopPending = false;
        }
    }
}

RecordingAudioDevice::Playable* RecordingAudioDevice::FindPlayable(AudioHandle handle)
{
    const AudioHandleParts parts = SplitAudioHandle(handle);
    std::vector<Playable>* list = parts.kind == AudioHandleKind::Music     ? &m_musics
                                  : parts.kind == AudioHandleKind::Channel ? &m_channels
                                                                           : nullptr;
    if (!list || parts.index >= list->size()) return nullptr;
    Playable& p = (*list)[parts.index];
    return p.live && p.generation == parts.generation ? &p : nullptr;
}

RecordingAudioDevice::SampleRecord* RecordingAudioDevice::FindSample(AudioHandle handle)
{
    const AudioHandleParts parts = SplitAudioHandle(handle);
    if (parts.kind != AudioHandleKind::Sample || parts.index >= m_samples.size()) return nullptr;
    SampleRecord& s = m_samples[parts.index];
    return s.live && s.generation == parts.generation ? &s : nullptr;
}

} // namespace glint
