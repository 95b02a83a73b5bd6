/*
 * Turns interleaved float samples into an Ogg Vorbis stream held in memory, and such a stream back
 * into samples. Encoding emits the header packets first, then feeds libvorbis block by block and
 * drains finished packets into Ogg pages; a write of zero frames ends the stream. The encoder
 * state sits in one object whose destructor undoes just what was set up, so early returns need no
 * cleanup. Decoding lets vorbisfile pull bytes through callbacks that share one read position.
 */
#include "tools/soundgen/vorbis_codec.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace glint::synth {

namespace {

constexpr int kBlockFrames = 4096;

// Copies the page at once, because its pointers lead into the stream's own buffer and the next
// call on the stream may change what they show.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The libvorbis objects of one encode, released together whatever path leaves the encoder.
struct TEncoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool dspReady = false;
    bool streamReady = false;

    TEncoder() { vorbis_info_init(&info); vorbis_comment_init(&comment); }
    ~TEncoder()
    {
        // Teardown runs against the order of setup: the block refers to the dsp state and that one
        // to the info, which therefore goes last.
        if (streamReady) ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    TEncoder(const TEncoder&) = delete;
    TEncoder& operator=(const TEncoder&) = delete;

    // Moves every finished packet into the stream and every full page into the output.
    void Drain(std::vector<uint8_t>& out, bool& ended)
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // pageout gives a page once enough data has gathered or the end-of-stream packet
                // is in; the rest waits in the stream for a later call.
                while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page) != 0) ended = true;
                }
            }
        }
    }
};

struct TMemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

// Works like fread, in whole items: with 10 bytes left, size 4 and count 5, it copies 2 items (8
// bytes), returns 2 and leaves 2 bytes unread.
size_t ReadMemory(void* target, size_t size, size_t count, void* source)
{
    auto* r = static_cast<TMemoryReader*>(source);
    if (size == 0) return 0;
    const size_t left = r->bytes->size() - r->position;
    const size_t items = std::min(count, left / size);
    std::memcpy(target, r->bytes->data() + r->position, items * size);
    r->position += items * size;
    return items;
}

// A target outside 0..size fails and leaves the position alone, which keeps the subtraction in
// ReadMemory from wrapping. In 100 bytes, SEEK_END with -10 lands on 90; with 1 it is refused.
int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<TMemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(r->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(r->position);
    else if (whence == SEEK_END) base = size;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    r->position = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<TMemoryReader*>(source)->position);
}

} // namespace

// Takes whole frames only: 5 floats in stereo make 2 frames and the last float is left out. Empty
// input still gives the headers.
std::optional<std::vector<uint8_t>> EncodeVorbis(const std::vector<float>& interleaved, int channels,
                                                 int sampleRate, float quality, uint32_t serial)
{
    if (channels < 1 || channels > 2 || sampleRate <= 0) return std::nullopt;
    TEncoder enc;
    if (vorbis_encode_init_vbr(&enc.info, channels, sampleRate, quality) != 0) return std::nullopt;
    if (vorbis_analysis_init(&enc.dsp, &enc.info) != 0) return std::nullopt;
    vorbis_block_init(&enc.dsp, &enc.block);
    enc.dspReady = true;
    // NOTE: the serial is taken as the bit pattern of a C int; any value is a valid serial.
    ogg_stream_init(&enc.stream, static_cast<int>(serial & 0x7FFFFFFFu));
    enc.streamReady = true;

    std::vector<uint8_t> out;
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&enc.stream, &header);
    ogg_stream_packetin(&enc.stream, &commentHeader);
    ogg_stream_packetin(&enc.stream, &codeHeader);
    ogg_page page;
    // The headers stand on pages of their own, as decoders expect.
    while (ogg_stream_flush(&enc.stream, &page) != 0) AppendPage(out, page);

    bool ended = false;
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    for (size_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<size_t>(kBlockFrames, frames - done));
        // libvorbis wants one array per channel and may move them, so the buffer is asked for anew
        // for each block.
        float** buffer = vorbis_analysis_buffer(&enc.dsp, n);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                buffer[c][i] = interleaved[(done + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            }
        }
        vorbis_analysis_wrote(&enc.dsp, n);
        done += static_cast<size_t>(n);
        enc.Drain(out, ended);
    }
    // Zero frames tell libvorbis that the input is over: it then encodes the samples it still
    // holds and marks the last packet as end of stream.
    vorbis_analysis_wrote(&enc.dsp, 0);
    enc.Drain(out, ended);
    while (!ended && ogg_stream_flush(&enc.stream, &page) != 0) {
        AppendPage(out, page);
        if (ogg_page_eos(&page) != 0) ended = true;
    }
    return out;
}

std::optional<TDecodedAudio> DecodeVorbis(const std::vector<uint8_t>& bytes)
{
    TMemoryReader reader{&bytes, 0};
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
    TDecodedAudio audio;
    const vorbis_info* info = ov_info(&file, -1);
    audio.channels = info->channels;
    audio.sampleRate = static_cast<int>(info->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&file, &pcm, kBlockFrames, &section);
        // A gap in the data is negative too; what was decoded so far is then dropped.
        if (n < 0) {
            ov_clear(&file);
            return std::nullopt;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < audio.channels; ++c) audio.interleaved.push_back(pcm[c][i]);
        }
    }
    ov_clear(&file);
    return audio;
}

} // namespace glint::synth
