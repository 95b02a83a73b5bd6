// WAV samples through SDL: SDL_LoadWAV_RW reads the encodings, SDL_AudioCVT turns them into
// 16-bit mono or stereo at the file's own rate (the mixer's resampler does the rate).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <SDL.h>

#include "platform/sdl/sdl_audio.h"

namespace glint {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. Bytes 24 00 01 00 (hex) give 0x00010024. The caller must have four readable bytes at p.
std::uint32_t ReadLe32(const std::byte* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// SDL allocates each chunk at the size its header claims before it reads it, so a damaged or
// hostile header could ask for gigabytes; every chunk must lie within the data first.
std::string CheckChunks(std::span<const std::byte> file)
{
    // The RIFF tag, the overall size and the WAVE tag take 12 bytes; the chunks start after them.
    if (file.size() < 12) return "WAV header cut short";
    bool hasFormat = false;
    bool hasData = false;
    std::size_t offset = 12;
    while (offset + 8 <= file.size()) {
        const std::byte* header = file.data() + offset;
        const std::uint64_t size = ReadLe32(header + 4);
        // The loop condition guarantees offset + 8 fits, so the subtraction cannot wrap.
        if (size > file.size() - offset - 8) {
            return "WAV chunk \"" + std::string(reinterpret_cast<const char*>(header), 4) + "\" runs past the end of the file";
        }
        hasFormat = hasFormat || std::memcmp(header, "fmt ", 4) == 0;
        hasData = hasData || std::memcmp(header, "data", 4) == 0;
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. If the last
        // pad byte is absent, offset lands one past the end and the loop simply stops.
        offset += 8 + static_cast<std::size_t>(size) + static_cast<std::size_t>(size & 1u);
    }
    if (!hasFormat) return "WAV file without a \"fmt \" chunk";
    if (!hasData) return "WAV file without a \"data\" chunk";
    return {};
}

} // namespace

std::optional<TPcmBuffer> DecodeWavWithSdl(std::span<const std::byte> file, std::string& error)
{
    error = CheckChunks(file);
    if (!error.empty()) return std::nullopt;
    // SDL takes the length as an int, so this must come before the cast below.
    if (file.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "WAV file too large";
        return std::nullopt;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (!stream) {
        error = std::string("WAV not read: ") + SDL_GetError();
        return std::nullopt;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the stream itself, on failure too, so no path here frees it.
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length)) {
        error = std::string("WAV not read: ") + SDL_GetError();
        return std::nullopt;
    }
    // Owns what SDL handed out until the samples are copied.
    std::unique_ptr<Uint8, void (*)(Uint8*)> wav(buffer, [](Uint8* p) { SDL_FreeWAV(p); });

    const int channels = spec.channels == 1 ? 1 : 2;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    // Drops a partial last frame: 4410 bytes of 16-bit stereo make 1102 frames, of which 4408
    // bytes are used.
    const std::uint64_t frames = frameBytes > 0 ? length / frameBytes : 0;
    // A channel count of 0 is passed on as 0; the value in channels would disguise it as stereo.
    error = CheckPcmShape(frames, spec.channels == 0 ? 0 : channels, spec.freq);
    if (!error.empty()) return std::nullopt;

    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, static_cast<Uint8>(channels),
                          spec.freq) < 0) {
        error = std::string("WAV format not converted: ") + SDL_GetError();
        return std::nullopt;
    }
    const std::size_t usable = static_cast<std::size_t>(frames * frameBytes);
    // SDL converts in place, so the buffer needs room for the largest intermediate size. 8-bit
    // mono, for example, doubles from 1000 to 2000 bytes.
    std::vector<Uint8> work(usable * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), wav.get(), usable);
    std::size_t converted = usable;
    // Data already in 16-bit mono or stereo skips this, and the copied bytes are the result.
    if (cvt.needed) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(usable);
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = std::string("WAV format not converted: ") + SDL_GetError();
            return std::nullopt;
        }
        converted = static_cast<std::size_t>(cvt.len_cvt);
    }

    TPcmBuffer pcm;
    pcm.channels = channels;
    pcm.rate = spec.freq;
    // Dividing and multiplying by channels is deliberate rounding to whole frames: 2205 stereo
    // values become 2204.
    pcm.samples.resize(converted / sizeof(std::int16_t) / static_cast<std::size_t>(channels) *
                       static_cast<std::size_t>(channels));
    std::memcpy(pcm.samples.data(), work.data(), pcm.samples.size() * sizeof(std::int16_t));
    if (pcm.samples.empty()) {
        error = "WAV file without audio frames";
        return std::nullopt;
    }
    return pcm;
}

} // namespace glint
