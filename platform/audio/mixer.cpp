/*
 * Mixes music modules and samples into interleaved stereo for an audio output. Loading decodes a
 * file outside the lock, puts it in a slot and returns a handle with the slot's generation;
 * control calls turn a handle into a Voice under m_lock and change it. The output pulls sound
 * through Render or RenderS16, which mix the playing voices block by block and advance positions
 * and slides. Music plays through its own handle, while a sample needs a channel from
 * SampleGetChannel. Freeing or reusing a slot changes its generation, so old handles stop
 * matching.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "platform/audio/audio_handles.h"
#include "platform/audio/module_music.h"
#include "platform/audio/ogg_decoder.h"

namespace glint {

namespace {

constexpr const char* kTag = "audio";
// Scales 16-bit samples to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
constexpr float kSample16Scale = 1.0f / 32768.0f;

// "sample not loaded: sounds/click.wav: reason", the name left out when there is none.
void LogLoadFailure(const char* what, std::string_view name, const std::string& reason)
{
    std::string message = what;
    message += " not loaded: ";
    if (!name.empty()) {
        message += name;
        message += ": ";
    }
    message += reason;
    LogError(kTag, message);
}

float ClampVolume(int volume) { return static_cast<float>(std::clamp(volume, 0, 100)); }

bool LooksLikeWav(std::span<const std::byte> file)
{
    // The size test must come first, since the two compares read bytes 0-3 and 8-11.
    return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "WAVE", 4) == 0;
}

// Finds a slot that is free (by the given test) or makes a new one; nothing when the handle
// space is full.
template <typename Slot, typename IsFree>
std::optional<std::uint32_t> TakeSlot(std::vector<Slot>& slots, IsFree isFree)
{
    // The lowest free slot is reused before the vector grows. An index must fit the handle's 16
    // bits, hence the limit of kMaxAudioSlots.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (isFree(slots[i])) return static_cast<std::uint32_t>(i);
    if (slots.size() >= kMaxAudioSlots) return std::nullopt;
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

} // namespace

TMixer::TMixer(std::unique_ptr<IAudioOutput> output, PcmDecoder wavDecoder)
    : m_output(std::move(output)), m_wavDecoder(wavDecoder)
{
}

TMixer::~TMixer() { Free(); }

bool TMixer::Init()
{
    {
        std::lock_guard lock(m_lock);
        if (m_open) return true;
        // Cleared before Open, because the output may ask for sound before Open returns, and a
        // pause left from earlier would give it silence.
        m_outputPaused = false;
    }
    // WARNING: never call into the output while holding m_lock: the output's thread holds its
    // own lock while it waits for ours in Render.
    if (m_output && !m_output->Open(*this)) return false;
    std::lock_guard lock(m_lock);
    // Set only after Open has succeeded, so a failed Init can be tried again. A mixer without an
    // output opens too.
    m_open = true;
    return true;
}

void TMixer::Free()
{
    bool wasOpen = false;
    {
        std::lock_guard lock(m_lock);
        wasOpen = m_open;
        // The flag falls before Close, so a second Free, such as the destructor's after an
        // explicit one, does not close the output again.
        m_open = false;
    }
    if (wasOpen && m_output) m_output->Close();
    // The vectors live outside the locked block: what ReleaseAllLocked moves into them is
    // destroyed after m_lock is released.
    std::vector<TPcmBuffer> pcmGarbage;
    std::vector<std::unique_ptr<TModuleMusic>> moduleGarbage;
    {
        std::lock_guard lock(m_lock);
        ReleaseAllLocked(pcmGarbage, moduleGarbage);
        m_outputPaused = false;
    }
}

void TMixer::Start()
{
    bool open = false;
    {
        std::lock_guard lock(m_lock);
        // The flag works inside Render at once, while the output is told after the lock is gone.
        // m_open is copied under the lock for that later test.
        m_outputPaused = false;
        open = m_open;
    }
    if (open && m_output) m_output->SetPaused(false);
}

void TMixer::Pause()
{
    bool open = false;
    {
        std::lock_guard lock(m_lock);
        m_outputPaused = true;
        open = m_open;
    }
    if (open && m_output) m_output->SetPaused(true);
}

AudioHandle TMixer::MusicLoad(std::span<const std::byte> file, std::string_view name)
{
    std::string error;
    // Parsing happens before the lock is taken, so a long load does not hold up the output's
    // thread.
    std::unique_ptr<TModuleMusic> module = TModuleMusic::Load(file, error);
    if (!module) {
        LogLoadFailure("music", name, error);
        return kNoAudioHandle;
    }
    std::lock_guard lock(m_lock);
    // A music slot is free when it has no module. Its generation was already moved on when the
    // last module left it.
    const std::optional<std::uint32_t> index = TakeSlot(m_musics, [](const MusicSlot& s) { return !s.module; });
    if (!index) {
        LogLoadFailure("music", name, "too many music handles");
        return kNoAudioHandle;
    }
    MusicSlot& slot = m_musics[*index];
    slot.module = std::move(module);
    slot.voice = Voice{};
    return MakeAudioHandle(TAudioHandleKind::Music, slot.generation, *index);
}

AudioHandle TMixer::SampleLoad(std::span<const std::byte> file, int maxPlaybacks, bool loop, std::string_view name)
{
    std::string error;
    std::optional<TPcmBuffer> pcm;
    if (LooksLikeOgg(file)) {
        pcm = DecodeOgg(file, error);
    } else if (LooksLikeWav(file)) {
        if (m_wavDecoder) pcm = m_wavDecoder(file, error);
        else error = "WAV files are not supported by this device";
    } else {
        error = "neither a WAV nor an OGG Vorbis file";
    }
    // The shape check overwrites error, so an empty text afterwards means that decoding and
    // checking both succeeded.
    if (pcm) error = CheckPcmShape(pcm->Frames(), pcm->channels, pcm->rate);
    if (!pcm || !error.empty()) {
        LogLoadFailure("sample", name, error);
        return kNoAudioHandle;
    }
    // Resampling is also done before the lock. The mixing loop can then step through the samples
    // one frame at a time, with no rate conversion.
    TPcmBuffer resampled = ResampleToOutputRate(std::move(*pcm), loop);

    std::lock_guard lock(m_lock);
    const std::optional<std::uint32_t> index = TakeSlot(m_samples, [](const SampleSlot& s) { return !s.used; });
    if (!index) {
        LogLoadFailure("sample", name, "too many sample handles");
        return kNoAudioHandle;
    }
    SampleSlot& slot = m_samples[*index];
    slot.used = true;
    slot.pcm = std::move(resampled);
    slot.loop = loop;
    // At least one playback is allowed, so a limit of 0 or less still gives the sample one
    // channel.
    slot.maxPlaybacks = static_cast<std::size_t>(std::clamp(maxPlaybacks, 1, 0xFFFF));
    slot.channels.clear();
    return MakeAudioHandle(TAudioHandleKind::Sample, slot.generation, *index);
}

AudioHandle TMixer::SampleGetChannel(AudioHandle sample)
{
    std::lock_guard lock(m_lock);
    SampleSlot* owner = FindSampleLocked(sample);
    if (!owner) return kNoAudioHandle;
    const std::uint32_t sampleIndex = SplitAudioHandle(sample).index;

    std::vector<TPlaybackSlotState> states;
    states.reserve(owner->channels.size());
    // States are built in the order of owner->channels, so choice.slot is a position in that list,
    // not an index into m_channels.
    for (std::uint32_t c : owner->channels)
        states.push_back({m_channels[c].voice.state != TChannelActivity::Stopped, m_channels[c].order});
    // With a limit of 3 and two channels the sample gets a new one. With three channels of orders
    // 5, 9 and 7, where the one of order 5 is still playing, the one of order 7 is reused.
    TPlaybackChoice choice = ChoosePlaybackSlot(states, owner->maxPlaybacks);
    // Passing the present count as the limit rules out New, so the second call answers only Reuse
    // or Refuse.
    if (choice.kind == TPlaybackChoice::New && m_freeChannels.empty() && m_channels.size() >= kMaxAudioSlots) {
        // No channel left anywhere: the sample can only reuse one of its own stopped ones.
        choice = ChoosePlaybackSlot(states, states.size());
    }
    if (choice.kind == TPlaybackChoice::Refuse) return kNoAudioHandle;

    std::uint32_t channelIndex = 0;
    if (choice.kind == TPlaybackChoice::New) {
        if (!m_freeChannels.empty()) {
            channelIndex = m_freeChannels.back();
            m_freeChannels.pop_back();
        } else {
            m_channels.emplace_back();
            channelIndex = static_cast<std::uint32_t>(m_channels.size() - 1);
        }
        owner->channels.push_back(channelIndex);
    } else {
        channelIndex = owner->channels[choice.slot];
        // The new generation makes the handle of the channel's previous playback stale, so its
        // holder cannot control the new sound. A channel from the free list had this done when it
        // was released.
        m_channels[channelIndex].generation = NextAudioGeneration(m_channels[channelIndex].generation);
    }
    ChannelSlot& slot = m_channels[channelIndex];
    slot.used = true;
    slot.sample = sampleIndex;
    slot.position = 0;
    // Handing out counts as use, so a channel that was fetched but not yet started is the last of
    // the stopped ones to be reused.
    slot.order = ++m_order;
    slot.voice = Voice{};
    return MakeAudioHandle(TAudioHandleKind::Channel, slot.generation, channelIndex);
}

void TMixer::MusicFree(AudioHandle music)
{
    std::unique_ptr<TModuleMusic> garbage;
    std::lock_guard lock(m_lock);
    const TAudioHandleParts parts = SplitAudioHandle(music);
    if (parts.kind != TAudioHandleKind::Music || parts.index >= m_musics.size()) return;
    MusicSlot& slot = m_musics[parts.index];
    if (!slot.module || slot.generation != parts.generation) return;
    garbage = std::move(slot.module);
    slot.generation = NextAudioGeneration(slot.generation);
    slot.voice = Voice{};
    // NOTE: garbage is destroyed after the lock is released (declared before the guard), so
    // the output thread never waits for the module's memory to be freed.
}

void TMixer::SampleFree(AudioHandle sample)
{
    // Declared before the guard, so the sample data is freed after the lock is released.
    TPcmBuffer garbage;
    std::lock_guard lock(m_lock);
    SampleSlot* slot = FindSampleLocked(sample);
    if (!slot) return;
    // The sample's channels go with it. Each gets a new generation before it joins the free list,
    // so its old handle cannot reach the sample that takes it next.
    for (std::uint32_t c : slot->channels) {
        ChannelSlot& channel = m_channels[c];
        channel.used = false;
        channel.generation = NextAudioGeneration(channel.generation);
        channel.voice = Voice{};
        m_freeChannels.push_back(c);
    }
    slot->channels.clear();
    garbage = std::move(slot->pcm);
    slot->pcm = TPcmBuffer{};
    slot->used = false;
    slot->generation = NextAudioGeneration(slot->generation);
}

void TMixer::SampleStop(AudioHandle sample)
{
    std::lock_guard lock(m_lock);
    SampleSlot* slot = FindSampleLocked(sample);
    if (!slot) return;
    // The channels stay attached and their generations do not change, so their handles still work
    // and ChannelPlay can start them again.
    for (std::uint32_t c : slot->channels) {
        Voice& voice = m_channels[c].voice;
        voice.state = TChannelActivity::Stopped;
        voice.slide.active = false;
    }
}

void TMixer::ChannelSetAttributes(AudioHandle channel, int volume, int pan)
{
    std::lock_guard lock(m_lock);
    Voice* voice = FindVoiceLocked(channel);
    if (!voice) return;
    if (volume != kVolumeUnchanged) {
        voice->volume = ClampVolume(volume);
        // A set volume ends a running slide, which would otherwise overwrite it in the next block.
        // Changing only the pan lets the slide go on.
        voice->slide.active = false;
    }
    if (pan != kPanUnchanged) voice->pan = std::clamp(pan, -100, 100);
}

void TMixer::ChannelSlideAttributes(AudioHandle channel, int volume, int timeMs)
{
    std::lock_guard lock(m_lock);
    if (Voice* voice = FindVoiceLocked(channel)) StartSlide(*voice, volume, timeMs);
}

void TMixer::StartSlide(Voice& voice, int volume, int timeMs)
{
    if (volume == kVolumeUnchanged) return;
    const bool stopAtEnd = volume == kSlideToStop;
    const float target = stopAtEnd ? 0.0f : ClampVolume(volume);
    // The time becomes whole output frames, rounded down: 250 ms is a quarter of kAudioOutputRate.
    // Negative times count as 0 and take effect at once below, which also keeps ApplyVoice from
    // dividing by a total of 0.
    const std::uint64_t frames =
        static_cast<std::uint64_t>(std::max(timeMs, 0)) * static_cast<std::uint64_t>(kAudioOutputRate) / 1000u;
    if (frames == 0) {
        voice.volume = target;
        voice.slide.active = false;
        if (stopAtEnd) voice.state = TChannelActivity::Stopped;
        return;
    }
    // The slide starts from the volume reached so far, so replacing a slide midway makes no jump.
    voice.slide = Slide{true, stopAtEnd, voice.volume, target, frames, 0};
}

void TMixer::ChannelPlay(AudioHandle channel, bool restart)
{
    std::lock_guard lock(m_lock);
    const TAudioHandleParts parts = SplitAudioHandle(channel);
    Voice* voice = FindVoiceLocked(channel);
    // This check covers the indexing below: a voice found means that parts.index is in range and
    // the slot is in use.
    if (!voice) return;
    if (parts.kind == TAudioHandleKind::Music) {
        if (restart) m_musics[parts.index].module->Restart();
    } else {
        ChannelSlot& slot = m_channels[parts.index];
        // A sample that has played to its end starts over even without restart, as it would
        // otherwise stop again in the next block. A paused one goes on from its position.
        if (restart || slot.position >= m_samples[slot.sample].pcm.Frames()) slot.position = 0;
        slot.order = ++m_order;
    }
    voice->state = TChannelActivity::Playing;
}

void TMixer::ChannelPause(AudioHandle channel)
{
    std::lock_guard lock(m_lock);
    Voice* voice = FindVoiceLocked(channel);
    // Only a playing voice can be paused. A stopped one would otherwise count as busy in
    // SampleGetChannel and block its reuse.
    if (voice && voice->state == TChannelActivity::Playing) voice->state = TChannelActivity::Paused;
}

void TMixer::ChannelStop(AudioHandle channel)
{
    std::lock_guard lock(m_lock);
    if (Voice* voice = FindVoiceLocked(channel)) {
        voice->state = TChannelActivity::Stopped;
        voice->slide.active = false;
    }
}

TChannelActivity TMixer::ChannelIsActive(AudioHandle channel)
{
    std::lock_guard lock(m_lock);
    const Voice* voice = FindVoiceLocked(channel);
    // A stale or unknown handle reads as stopped, the same as a sound that has finished.
    return voice ? voice->state : TChannelActivity::Stopped;
}

TMixer::Voice* TMixer::FindVoiceLocked(AudioHandle channel)
{
    const TAudioHandleParts parts = SplitAudioHandle(channel);
    // A music handle is its own channel, so the Channel calls accept it directly. A sample handle
    // falls through to nullptr, because its playbacks have handles of their own.
    if (parts.kind == TAudioHandleKind::Music) {
        if (parts.index >= m_musics.size()) return nullptr;
        MusicSlot& slot = m_musics[parts.index];
        return slot.module && slot.generation == parts.generation ? &slot.voice : nullptr;
    }
    if (parts.kind == TAudioHandleKind::Channel) {
        if (parts.index >= m_channels.size()) return nullptr;
        ChannelSlot& slot = m_channels[parts.index];
        return slot.used && slot.generation == parts.generation ? &slot.voice : nullptr;
    }
    return nullptr;
}

TMixer::SampleSlot* TMixer::FindSampleLocked(AudioHandle sample)
{
    const TAudioHandleParts parts = SplitAudioHandle(sample);
    if (parts.kind != TAudioHandleKind::Sample || parts.index >= m_samples.size()) return nullptr;
    SampleSlot& slot = m_samples[parts.index];
    return slot.used && slot.generation == parts.generation ? &slot : nullptr;
}

void TMixer::ReleaseAllLocked(std::vector<TPcmBuffer>& pcmGarbage,
                             std::vector<std::unique_ptr<TModuleMusic>>& moduleGarbage)
{
    // The slots stay, with new generations, so that handles from before go stale.
    for (MusicSlot& slot : m_musics) {
        if (!slot.module) continue;
        moduleGarbage.push_back(std::move(slot.module));
        slot.generation = NextAudioGeneration(slot.generation);
        slot.voice = Voice{};
    }
    for (SampleSlot& slot : m_samples) {
        if (!slot.used) continue;
        pcmGarbage.push_back(std::move(slot.pcm));
        slot.pcm = TPcmBuffer{};
        slot.channels.clear();
        slot.used = false;
        slot.generation = NextAudioGeneration(slot.generation);
    }
    // The free list is rebuilt from nothing. Channels already on it would otherwise be listed
    // twice and could be handed to two playbacks.
    m_freeChannels.clear();
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        ChannelSlot& slot = m_channels[i];
        // Only channels in use need a new generation; the free ones got theirs when they were
        // released.
        if (slot.used) slot.generation = NextAudioGeneration(slot.generation);
        slot.used = false;
        slot.voice = Voice{};
        m_freeChannels.push_back(static_cast<std::uint32_t>(i));
    }
}

void TMixer::Render(float* out, std::size_t frames) noexcept
{
    std::lock_guard lock(m_lock);
    // A paused mixer writes silence and returns before mixing, so positions and slides stand still
    // and go on from there after Start.
    if (m_outputPaused) {
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlockFrames);
        MixBlockLocked(m_mix.data(), n);
        // Clamping comes after all voices are summed, so single voices may pass the range as long
        // as the total comes back into it.
        for (std::size_t i = 0; i < n * 2; ++i) out[i] = std::clamp(m_mix[i], -1.0f, 1.0f);
        out += n * 2;
        frames -= n;
    }
}

void TMixer::RenderS16(std::int16_t* out, std::size_t frames) noexcept
{
    std::lock_guard lock(m_lock);
    if (m_outputPaused) {
        std::fill(out, out + frames * 2, std::int16_t{0});
        return;
    }
    // Requests longer than kBlockFrames are cut into blocks, as m_mix and m_source are fixed work
    // buffers. The final scale makes full range -32767 to 32767.
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlockFrames);
        MixBlockLocked(m_mix.data(), n);
        for (std::size_t i = 0; i < n * 2; ++i)
            out[i] = static_cast<std::int16_t>(RoundHalfEven(std::clamp(m_mix[i], -1.0f, 1.0f) * 32767.0f));
        out += n * 2;
        frames -= n;
    }
}

void TMixer::MixBlockLocked(float* acc, std::size_t frames) noexcept
{
    std::fill(acc, acc + frames * 2, 0.0f);
    float* source = m_source.data();

    for (MusicSlot& slot : m_musics) {
        if (!slot.module || slot.voice.state != TChannelActivity::Playing) continue;
        const std::size_t got = slot.module->Render(source, frames);
        std::fill(source + got * 2, source + frames * 2, 0.0f);
        ApplyVoice(slot.voice, source, acc, frames);
        // The state changes after ApplyVoice, which mixes only while the voice is playing;
        // stopping earlier would lose the music's last frames.
        if (got < frames) slot.voice.state = TChannelActivity::Stopped;
    }

    for (ChannelSlot& slot : m_channels) {
        if (!slot.used || slot.voice.state != TChannelActivity::Playing) continue;
        const SampleSlot& sample = m_samples[slot.sample];
        const TPcmBuffer& pcm = sample.pcm;
        const std::size_t length = pcm.Frames();
        const std::int16_t* data = pcm.samples.data();
        const bool stereo = pcm.channels == 2;
        bool ended = false;
        std::size_t filled = 0;
        while (filled < frames) {
            if (slot.position >= length) {
                // An empty looping sample must end here, or the loop would spin without filling a
                // frame. A one-shot that ends exactly on a block's edge is noticed in the next
                // block, which adds only silence for it.
                if (!sample.loop || length == 0) {
                    ended = true;
                    break;
                }
                slot.position = 0;
            }
            // A run stops at the block's end or the sample's end, whichever is nearer. With 1000
            // frames, position 900 and 256 frames wanted, a looping sample gives 100, wraps to 0
            // and gives 156 more.
            const std::size_t run = std::min(frames - filled, length - slot.position);
            float* dst = source + filled * 2;
            if (stereo) {
                const std::int16_t* src = data + slot.position * 2;
                for (std::size_t i = 0; i < run * 2; ++i) dst[i] = src[i] * kSample16Scale;
            } else {
                const std::int16_t* src = data + slot.position;
                // Mono data goes to both sides, so ApplyVoice always gets stereo.
                for (std::size_t i = 0; i < run; ++i) dst[2 * i] = dst[2 * i + 1] = src[i] * kSample16Scale;
            }
            filled += run;
            slot.position += run;
        }
        std::fill(source + filled * 2, source + frames * 2, 0.0f);
        ApplyVoice(slot.voice, source, acc, frames);
        if (ended) slot.voice.state = TChannelActivity::Stopped;
    }
}

void TMixer::ApplyVoice(Voice& voice, const float* source, float* acc, std::size_t frames) noexcept
{
    // Pan only turns down the opposite side: 30 gives left 0.7 and right 1.0, and 0 leaves both at
    // 1.0.
    const float panLeft = voice.pan > 0 ? static_cast<float>(100 - voice.pan) / 100.0f : 1.0f;
    const float panRight = voice.pan < 0 ? static_cast<float>(100 + voice.pan) / 100.0f : 1.0f;
    std::size_t done = 0;
    while (done < frames && voice.state == TChannelActivity::Playing) {
        std::size_t run = frames - done;
        const float from = voice.volume;
        float to = from;
        bool slideEnds = false;
        Slide& slide = voice.slide;
        if (slide.active) {
            // An active slide has at least one frame left, so run is never 0 in the division
            // below. With 100 of 1000 frames left and 256 to mix, the first run takes 100; the
            // other 156 play at the final volume, or are not mixed if the slide stops the voice.
            const std::uint64_t left = slide.total - slide.done;
            if (left <= run) {
                run = static_cast<std::size_t>(left);
                slideEnds = true;
            }
            slide.done += run;
            // The volume is worked out from the slide's own end points each time, so rounding does
            // not add up over the blocks, and the last run lands exactly on slide.to.
            to = slideEnds ? slide.to
                           : slide.from + (slide.to - slide.from) * static_cast<float>(static_cast<double>(slide.done) /
                                                                                      static_cast<double>(slide.total));
        }
        // Frame i of the run plays at the volume reached after i + 1 frames.
        const float step = (to - from) / static_cast<float>(run);
        const float* src = source + done * 2;
        float* dst = acc + done * 2;
        // Without a slide, or with one between equal volumes, the gain is constant and is worked
        // out once per side. Volumes run from 0 to 100, hence the 0.01.
        if (step == 0.0f) {
            const float left = from * 0.01f * panLeft;
            const float right = from * 0.01f * panRight;
            for (std::size_t i = 0; i < run; ++i) {
                dst[2 * i] += src[2 * i] * left;
                dst[2 * i + 1] += src[2 * i + 1] * right;
            }
        } else {
            for (std::size_t i = 0; i < run; ++i) {
                const float gain = (from + step * static_cast<float>(i + 1)) * 0.01f;
                dst[2 * i] += src[2 * i] * gain * panLeft;
                dst[2 * i + 1] += src[2 * i + 1] * gain * panRight;
            }
        }
        // The volume reached is stored after each run, so the next run, or a new slide, starts
        // from it.
        voice.volume = to;
        done += run;
        if (slideEnds) {
            slide.active = false;
            if (slide.stopAtEnd) voice.state = TChannelActivity::Stopped;
        }
    }
}

} // namespace glint
