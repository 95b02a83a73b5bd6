// OGG Vorbis samples decoded whole at load time from a file in memory (libvorbisfile).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/pcm.h"

namespace glint {

// True when the data starts like an Ogg stream.
bool LooksLikeOgg(std::span<const std::byte> file);

// The file as 16-bit PCM at its own rate; nothing when it is not a whole, well-formed Vorbis
// stream of one or two channels within the length limit (the reason goes to error).
std::optional<TPcmBuffer> DecodeOgg(std::span<const std::byte> file, std::string& error);

} // namespace glint
