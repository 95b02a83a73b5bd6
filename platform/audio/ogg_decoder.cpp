#include "platform/audio/ogg_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

// The header's static callback tables would be unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace glint {

namespace {

constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

struct TMemoryReader {
    const std::byte* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

std::size_t ReadMemory(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto* reader = static_cast<TMemoryReader*>(source);
    if (size == 0) return 0;
    const std::size_t items = std::min(count, (reader->size - reader->position) / size);
    std::memcpy(buffer, reader->data + reader->position, items * size);
    reader->position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* reader = static_cast<TMemoryReader*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->position);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(reader->size);
    else if (whence != SEEK_SET) return -1;
    if (offset < -base || offset > static_cast<ogg_int64_t>(reader->size) - base) return -1;
    reader->position = static_cast<std::size_t>(base + offset);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<TMemoryReader*>(source)->position); }

// Owns the decoder state for the length of one decode.
class TVorbisFile {
public:
    ~TVorbisFile()
    {
        if (m_open) ov_clear(&m_file);
    }
    int Open(TMemoryReader& reader)
    {
        const ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
        const int result = ov_open_callbacks(&reader, &m_file, nullptr, 0, callbacks);
        m_open = result == 0;
        return result;
    }
    OggVorbis_File* Get() { return &m_file; }

private:
    OggVorbis_File m_file{};
    bool m_open = false;
};

} // namespace

bool LooksLikeOgg(std::span<const std::byte> file)
{
    return file.size() >= 4 && std::memcmp(file.data(), "OggS", 4) == 0;
}

std::optional<TPcmBuffer> DecodeOgg(std::span<const std::byte> file, std::string& error)
{
    TMemoryReader reader{file.data(), file.size(), 0};
    TVorbisFile vorbis;
    if (const int result = vorbis.Open(reader); result != 0) {
        error = "not a readable Ogg Vorbis stream (code " + std::to_string(result) + ")";
        return std::nullopt;
    }
    OggVorbis_File* vf = vorbis.Get();
    const vorbis_info* info = ov_info(vf, -1);
    if (!info) {
        error = "Ogg Vorbis stream without stream information";
        return std::nullopt;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    // Chained streams play as one sample only when every link has the same shape.
    for (long link = 0; link < ov_streams(vf); ++link) {
        const vorbis_info* linkInfo = ov_info(vf, static_cast<int>(link));
        if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != rate) {
            error = "chained Ogg Vorbis streams of different formats";
            return std::nullopt;
        }
    }
    const ogg_int64_t total = ov_pcm_total(vf, -1);
    if (total < 0) {
        error = "Ogg Vorbis stream of unknown length";
        return std::nullopt;
    }
    const int checkedRate = rate < kMinPcmRate || rate > kMaxPcmRate ? 0 : static_cast<int>(rate);
    if (std::string shape = CheckPcmShape(static_cast<std::uint64_t>(total), channels, checkedRate); !shape.empty()) {
        error = "Ogg Vorbis stream: " + shape;
        return std::nullopt;
    }
    TPcmBuffer pcm;
    pcm.channels = channels;
    pcm.rate = static_cast<int>(rate);
    const std::size_t expected = static_cast<std::size_t>(total) * static_cast<std::size_t>(channels);
    // NOTE: grown as the data decodes rather than sized from the declared length, so that a
    // small file claiming a long one cannot make us allocate for sound it does not hold.
    constexpr std::size_t kStep = 32768; // samples per read
    std::size_t filled = 0;
    int section = 0;
    while (filled < expected) {
        const std::size_t want = std::min(kStep, expected - filled);
        if (pcm.samples.size() < filled + want) pcm.samples.resize(filled + want);
        const long got = ov_read(vf, reinterpret_cast<char*>(pcm.samples.data() + filled),
                                 static_cast<int>(want * sizeof(std::int16_t)),
                                 kBigEndian, 2 /* 16-bit */, 1 /* signed */, &section);
        if (got == 0) break;
        if (got < 0) {
            error = "damaged Ogg Vorbis data (code " + std::to_string(got) + ")";
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got) / sizeof(std::int16_t);
    }
    if (filled < expected) {
        error = "Ogg Vorbis stream shorter than it declares";
        return std::nullopt;
    }
    pcm.samples.resize(filled);
    // A file cut inside a page (or followed by junk) still decodes up to its last whole page;
    // the sound would stop early, so it counts as damaged.
    if (ov_raw_tell(vf) != static_cast<ogg_int64_t>(file.size())) {
        error = "truncated or damaged Ogg Vorbis stream";
        return std::nullopt;
    }
    return pcm;
}

} // namespace glint
