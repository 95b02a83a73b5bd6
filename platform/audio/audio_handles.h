// How the platform's audio devices spell their 32-bit handles (kind, generation, slot index),
// and the one rule that picks the channel a sample's next playback gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/audio_device.h"

namespace glint {

enum class TAudioHandleKind : std::uint32_t { None = 0, Music = 1, Sample = 2, Channel = 3 };

// Bits 30-31 the kind, 16-29 the generation (1..kMaxAudioGeneration, never 0), 0-15 the slot.
inline constexpr std::uint32_t kMaxAudioGeneration = 0x3FFF;
inline constexpr std::size_t kMaxAudioSlots = 0x10000;

struct TAudioHandleParts {
    TAudioHandleKind kind = TAudioHandleKind::None;
    std::uint32_t generation = 0;
    std::uint32_t index = 0;
};

constexpr AudioHandle MakeAudioHandle(TAudioHandleKind kind, std::uint32_t generation, std::uint32_t index)
{
    return (static_cast<std::uint32_t>(kind) << 30) | ((generation & kMaxAudioGeneration) << 16) |
           (index & 0xFFFFu);
}

constexpr TAudioHandleParts SplitAudioHandle(AudioHandle handle)
{
    return {static_cast<TAudioHandleKind>(handle >> 30), (handle >> 16) & kMaxAudioGeneration, handle & 0xFFFFu};
}

// The generation a slot takes when it is handed out again: 1, 2, ... kMaxAudioGeneration, 1 ...
constexpr std::uint32_t NextAudioGeneration(std::uint32_t generation)
{
    return generation % kMaxAudioGeneration + 1;
}

// What the playback rule needs to know of one existing channel of a sample.
struct TPlaybackSlotState {
    bool busy = false;        // playing or paused
    std::uint64_t order = 0;  // when it was last handed out or started; smaller = longer ago
};

// The channel the next playback of a sample gets (the "not only new" rule of IAudioDevice): a
// new channel while the sample is below its limit; at the limit the stopped channel with the
// smallest order; none when every playback is busy (a playing sound is never cut off to start
// another: cues that are asked for every frame rely on that).
struct TPlaybackChoice {
    enum Kind { New, Reuse, Refuse } kind = New;
    std::size_t slot = 0; // for Reuse: the position in slots
    friend bool operator==(const TPlaybackChoice&, const TPlaybackChoice&) = default;
};

inline TPlaybackChoice ChoosePlaybackSlot(std::span<const TPlaybackSlotState> slots, std::size_t limit)
{
    if (slots.size() < limit) return {TPlaybackChoice::New};
    std::optional<std::size_t> stopped;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].busy && (!stopped || slots[i].order < slots[*stopped].order)) stopped = i;
    if (stopped) return {TPlaybackChoice::Reuse, *stopped};
    return {TPlaybackChoice::Refuse};
}

} // namespace glint
