/*
 * Stands in for a sound device by keeping books: it writes the calls made through the audio
 * interface into a log and tracks which handles are live and what state they are in, without
 * decoding or mixing anything. Loads append slots and pack kind, generation and index into a
 * handle; later calls resolve that handle through FindPlayable or FindSample, which reject stale
 * ones. Record is the single way into the log, and Calls and ToText read it back. No time passes
 * here, so a fade that ends in a stop stays pending until FinishSlides completes it.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <ostream>

#include "platform/audio/audio_handles.h"

namespace glint {

const char* AudioOpName(TAudioOp op)
{
    switch (op) {
    case TAudioOp::Init: return "Init";
    case TAudioOp::Free: return "Free";
    case TAudioOp::Start: return "Start";
    case TAudioOp::Pause: return "Pause";
    case TAudioOp::MusicLoad: return "MusicLoad";
    case TAudioOp::SampleLoad: return "SampleLoad";
    case TAudioOp::SampleGetChannel: return "SampleGetChannel";
    case TAudioOp::MusicFree: return "MusicFree";
    case TAudioOp::SampleFree: return "SampleFree";
    case TAudioOp::SampleStop: return "SampleStop";
    case TAudioOp::ChannelSetAttributes: return "ChannelSetAttributes";
    case TAudioOp::ChannelSlideAttributes: return "ChannelSlideAttributes";
    case TAudioOp::ChannelPlay: return "ChannelPlay";
    case TAudioOp::ChannelPause: return "ChannelPause";
    case TAudioOp::ChannelStop: return "ChannelStop";
    case TAudioOp::ChannelIsActive: return "ChannelIsActive";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new operation lacks its name.
    return "?";
}

// Gives one line per call: ChannelSetAttributes with arguments 5, 100 and 0 becomes
// "ChannelSetAttributes(5, 100, 0) -> 0". Only the two loads show a name, quoted after the
// numbers.
std::string TAudioCall::ToText() const
{
    std::string text = AudioOpName(op);
    text += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(args[i]);
    }
    if (op == TAudioOp::MusicLoad || op == TAudioOp::SampleLoad) {
        text += ", \"";
        text += name;
        text += '"';
    }
    text += ") -> ";
    text += std::to_string(result);
    return text;
}

std::ostream& operator<<(std::ostream& out, const TAudioCall& call) { return out << call.ToText(); }

// Hands the result straight back, so a method can log and return in one expression. The name is
// copied into the entry because the caller's view need not outlive the call.
AudioHandle TRecordingAudioDevice::Record(TAudioOp op, std::vector<std::int64_t> args, AudioHandle result,
                                         std::string_view name)
{
    m_calls.push_back({op, std::move(args), std::string(name), static_cast<std::int64_t>(result)});
    return result;
}

// Returns copies in call order, so the list stays as it was when later calls extend the log.
std::vector<TAudioCall> TRecordingAudioDevice::Calls(TAudioOp op) const
{
    std::vector<TAudioCall> calls;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
                 [op](const TAudioCall& call) { return call.op == op; });
    return calls;
}

bool TRecordingAudioDevice::Init() { return Record(TAudioOp::Init, {}, m_initResult ? 1 : 0) != 0; }

void TRecordingAudioDevice::Free()
{
    Record(TAudioOp::Free, {}, 0);
    // Slots are reset in place, not erased, so indices are never given to a new owner. Only live
    // slots advance their generation, since a freed one already did so when it was freed.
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

void TRecordingAudioDevice::Start() { Record(TAudioOp::Start, {}, 0); }

void TRecordingAudioDevice::Pause() { Record(TAudioOp::Pause, {}, 0); }

AudioHandle TRecordingAudioDevice::MusicLoad(std::span<const std::byte> file, std::string_view name)
{
    AudioHandle handle = kNoAudioHandle;
    // The bytes are never parsed: even an empty file gets a handle. Slots are only appended, so
    // the new one is last and starts at generation 1, and freed slots still count towards the
    // limit.
    if (!m_loadsFail && m_musics.size() < kMaxAudioSlots) {
        m_musics.push_back(Playable{1, true});
        handle = MakeAudioHandle(TAudioHandleKind::Music, 1, static_cast<std::uint32_t>(m_musics.size() - 1));
    }
    return Record(TAudioOp::MusicLoad, {static_cast<std::int64_t>(file.size())}, handle, name);
}

AudioHandle TRecordingAudioDevice::SampleLoad(std::span<const std::byte> file, int maxPlaybacks, bool loop,
                                             std::string_view name)
{
    AudioHandle handle = kNoAudioHandle;
    if (!m_loadsFail && m_samples.size() < kMaxAudioSlots) {
        // The limit is clamped to 1..65535, so 0 is kept as 1 and 100000 as 65535, while the log
        // below shows the number the caller passed.
        m_samples.push_back(SampleRecord{1, true, static_cast<std::size_t>(std::clamp(maxPlaybacks, 1, 0xFFFF)), {}});
        handle = MakeAudioHandle(TAudioHandleKind::Sample, 1, static_cast<std::uint32_t>(m_samples.size() - 1));
    }
    return Record(TAudioOp::SampleLoad, {static_cast<std::int64_t>(file.size()), maxPlaybacks, loop ? 1 : 0}, handle,
                  name);
}

AudioHandle TRecordingAudioDevice::SampleGetChannel(AudioHandle sample)
{
    AudioHandle handle = kNoAudioHandle;
    if (SampleRecord* record = FindSample(sample)) {
        // Built in the same order as the sample's channel list, so the chosen slot indexes that
        // list and not m_channels. With channels {4, 7}, slot 1 means m_channels[7].
        std::vector<TPlaybackSlotState> states;
        for (std::uint32_t c : record->channels)
            states.push_back({m_channels[c].activity != TChannelActivity::Stopped, m_channels[c].order});
        const TPlaybackChoice choice = ChoosePlaybackSlot(states, record->maxPlaybacks);
        std::optional<std::uint32_t> index;
        if (choice.kind == TPlaybackChoice::Reuse) {
            index = record->channels[choice.slot];
            // Moving the generation on makes the handle from the previous playback stale, so its
            // holder cannot control the new one.
            m_channels[*index].generation = NextAudioGeneration(m_channels[*index].generation);
        } else if (choice.kind == TPlaybackChoice::New && m_channels.size() < kMaxAudioSlots) {
            m_channels.emplace_back();
            index = static_cast<std::uint32_t>(m_channels.size() - 1);
            record->channels.push_back(*index);
        }
        if (index) {
            // The reference is taken only after any emplace_back, which may move the elements.
            // Without an index the call is still logged, with no handle as its result.
            Playable& channel = m_channels[*index];
            channel = Playable{channel.generation, true, TChannelActivity::Stopped, false, SplitAudioHandle(sample).index,
                               ++m_order};
            handle = MakeAudioHandle(TAudioHandleKind::Channel, channel.generation, *index);
        }
    }
    return Record(TAudioOp::SampleGetChannel, {sample}, handle);
}

void TRecordingAudioDevice::MusicFree(AudioHandle music)
{
    Record(TAudioOp::MusicFree, {music}, 0);
    // FindPlayable also accepts channel handles, so without this check one passed here would free
    // a sample's channel.
    if (SplitAudioHandle(music).kind != TAudioHandleKind::Music) return;
    if (Playable* p = FindPlayable(music)) *p = Playable{NextAudioGeneration(p->generation)};
}

void TRecordingAudioDevice::SampleFree(AudioHandle sample)
{
    Record(TAudioOp::SampleFree, {sample}, 0);
    SampleRecord* record = FindSample(sample);
    if (!record) return;
    // Must run before the record is reset, because that drops the list of channels to invalidate.
    for (std::uint32_t c : record->channels) m_channels[c] = Playable{NextAudioGeneration(m_channels[c].generation)};
    // The channel slots of a freed sample are not handed out again here; a test never needs
    // that many.
    *record = SampleRecord{NextAudioGeneration(record->generation), false, 1, {}};
}

void TRecordingAudioDevice::SampleStop(AudioHandle sample)
{
    Record(TAudioOp::SampleStop, {sample}, 0);
    if (SampleRecord* record = FindSample(sample)) {
        for (std::uint32_t c : record->channels) {
            m_channels[c].activity = TChannelActivity::Stopped;
            m_channels[c].stopPending = false;
        }
    }
}

void TRecordingAudioDevice::ChannelSetAttributes(AudioHandle channel, int volume, int pan)
{
    Record(TAudioOp::ChannelSetAttributes, {channel, volume, pan}, 0);
    // A new volume cancels a pending fade to stop; a change of pan alone leaves it running.
    if (Playable* p = FindPlayable(channel); p && volume != kVolumeUnchanged) p->stopPending = false;
}

void TRecordingAudioDevice::ChannelSlideAttributes(AudioHandle channel, int volume, int timeMs)
{
    Record(TAudioOp::ChannelSlideAttributes, {channel, volume, timeMs}, 0);
    Playable* p = FindPlayable(channel);
    if (!p || volume == kVolumeUnchanged) return;
    // Only the stop is modelled, not the level. A stopping slide of 500 ms leaves the activity
    // alone until FinishSlides, one of 0 ms stops at once, and a slide to an ordinary volume
    // cancels a pending stop.
    p->stopPending = volume == kSlideToStop;
    if (p->stopPending && timeMs <= 0) {
        p->activity = TChannelActivity::Stopped;
        p->stopPending = false;
    }
}

void TRecordingAudioDevice::ChannelPlay(AudioHandle channel, bool restart)
{
    Record(TAudioOp::ChannelPlay, {channel, restart ? 1 : 0}, 0);
    if (Playable* p = FindPlayable(channel)) {
        p->activity = TChannelActivity::Playing;
        // Shares one counter with SampleGetChannel, so a replayed channel ranks as newer than
        // those handed out or started earlier.
        p->order = ++m_order;
    }
}

void TRecordingAudioDevice::ChannelPause(AudioHandle channel)
{
    Record(TAudioOp::ChannelPause, {channel}, 0);
    // A stopped channel stays stopped and does not become paused.
    if (Playable* p = FindPlayable(channel); p && p->activity == TChannelActivity::Playing)
        p->activity = TChannelActivity::Paused;
}

void TRecordingAudioDevice::ChannelStop(AudioHandle channel)
{
    Record(TAudioOp::ChannelStop, {channel}, 0);
    if (Playable* p = FindPlayable(channel)) {
        p->activity = TChannelActivity::Stopped;
        p->stopPending = false;
    }
}

TChannelActivity TRecordingAudioDevice::ChannelIsActive(AudioHandle channel)
{
    const Playable* p = FindPlayable(channel);
    const TChannelActivity activity = p ? p->activity : TChannelActivity::Stopped;
    // Logged after the lookup, unlike the other channel calls, because the entry carries the
    // answer.
    Record(TAudioOp::ChannelIsActive, {channel}, static_cast<AudioHandle>(activity));
    return activity;
}

// Forces a state from outside, such as a sound that has run out, and leaves no entry in the log.
void TRecordingAudioDevice::SetActivity(AudioHandle channel, TChannelActivity activity)
{
    if (Playable* p = FindPlayable(channel)) {
        p->activity = activity;
        p->stopPending = false;
    }
}

void TRecordingAudioDevice::FinishSlides()
{
    for (std::vector<Playable>* list : {&m_musics, &m_channels}) {
        for (Playable& p : *list) {
            if (!p.live || !p.stopPending) continue;
            p.activity = TChannelActivity::Stopped;
            p.stopPending = false;
        }
    }
}

// Null for a sample handle, an index out of range, a freed slot or an older generation. The
// pointer goes into a vector, so it must not be kept across a call that appends.
TRecordingAudioDevice::Playable* TRecordingAudioDevice::FindPlayable(AudioHandle handle)
{
    const TAudioHandleParts parts = SplitAudioHandle(handle);
    std::vector<Playable>* list = parts.kind == TAudioHandleKind::Music     ? &m_musics
                                  : parts.kind == TAudioHandleKind::Channel ? &m_channels
                                                                           : nullptr;
    if (!list || parts.index >= list->size()) return nullptr;
    Playable& p = (*list)[parts.index];
    return p.live && p.generation == parts.generation ? &p : nullptr;
}

TRecordingAudioDevice::SampleRecord* TRecordingAudioDevice::FindSample(AudioHandle handle)
{
    const TAudioHandleParts parts = SplitAudioHandle(handle);
    if (parts.kind != TAudioHandleKind::Sample || parts.index >= m_samples.size()) return nullptr;
    SampleRecord& s = m_samples[parts.index];
    return s.live && s.generation == parts.generation ? &s : nullptr;
}

} // namespace glint
