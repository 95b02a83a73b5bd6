// The program's audio device: our mixer on the SDL2 audio callback of the default output
// device (44100 Hz stereo), and the WAV reader that samples go through.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/core/audio_device.h"
#include "platform/audio/pcm.h"

namespace glint {

// A mixer whose Init opens SDL's default audio device (starting SDL's audio subsystem when
// needed) and whose Start / Pause resume and pause it.
std::unique_ptr<IAudioDevice> CreateSdlAudioDevice();

// A whole WAV file in memory as 16-bit PCM at its own rate, through SDL_LoadWAV_RW (every
// encoding SDL reads: PCM 8 to 32 bits, float, IMA and MS ADPCM, A-law, mu-law) and
// SDL_AudioCVT; more than two channels are mixed down to stereo. Nothing on failure (the
// reason goes to error), also when a chunk runs past the end of the data.
std::optional<TPcmBuffer> DecodeWavWithSdl(std::span<const std::byte> file, std::string& error);

} // namespace glint
