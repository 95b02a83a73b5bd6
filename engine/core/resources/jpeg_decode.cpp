// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "engine/core/resources/image_decode.h"

namespace glint {
namespace {

// WARNING: libjpeg's default error handler ends the process. Ours jumps back instead. Every
// function below that calls setjmp is plain C in spirit: it holds no object with a destructor,
// so the jump skips nothing that must run. Allocation and everything C++ happens in the callers.

// A progressive file may repeat scans without end, each one a pass over every coefficient.
constexpr int kMaxScans = 100;
// libjpeg's working memory: its coefficient buffers per pixel, plus its tables and row buffers.
constexpr int64_t kJpegBytesPerPixel = 8;
constexpr int64_t kJpegBaseMemory = int64_t{16} << 20;
static_assert(kMaxImagePixels * kJpegBytesPerPixel + kJpegBaseMemory <= int64_t{512} << 20,
              "the pixel limit bounds libjpeg's working memory");

struct TJpegErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Level -1 is a warning about corrupt data (a bad code, a missing end, extra bytes) that libjpeg
// would paper over with made-up pixels: a broken file, so the load fails. Trace messages are
// ignored.
void JpegMessage(j_common_ptr info, int level)
{
    if (level < 0) JpegFail(info);
}

void JpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

struct TJpegSession {
    jpeg_decompress_struct info;
    TJpegErrors errors;
    jpeg_progress_mgr progress;
    bool created;
};

bool JpegCreate(TJpegSession* session)
{
    session->info.err = jpeg_std_error(&session->errors.manager);
    session->errors.manager.error_exit = JpegFail;
    session->errors.manager.emit_message = JpegMessage;
    if (setjmp(session->errors.jump)) return false;
    jpeg_create_decompress(&session->info);
    session->created = true;
    session->progress.progress_monitor = JpegProgress;
    session->info.progress = &session->progress;
    return true;
}

bool JpegReadHeader(TJpegSession* session, const unsigned char* data, unsigned long size)
{
    if (setjmp(session->errors.jump)) return false;
    jpeg_mem_src(&session->info, data, size);
    jpeg_read_header(&session->info, TRUE);
    return true;
}

bool JpegStart(TJpegSession* session, long memoryLimit)
{
    if (setjmp(session->errors.jump)) return false;
    // libjpeg-turbo writes blue, green, red and 255: the surface's byte order.
    session->info.out_color_space = JCS_EXT_BGRA;
    // Beyond this libjpeg fails instead of growing (it has no backing store to spill into).
    session->info.mem->max_memory_to_use = memoryLimit;
    jpeg_start_decompress(&session->info);
    return true;
}

bool JpegReadRows(TJpegSession* session, JSAMPROW* rows)
{
    if (setjmp(session->errors.jump)) return false;
    const JDIMENSION height = session->info.output_height;
    while (session->info.output_scanline < height) {
        const JDIMENSION line = session->info.output_scanline;
        if (jpeg_read_scanlines(&session->info, rows + line, height - line) == 0) return false;
    }
    return true;
}

class TJpegReader {
public:
    TJpegReader() : m_session{} {}
    ~TJpegReader()
    {
        if (m_session.created) jpeg_destroy_decompress(&m_session.info);
    }
    TJpegReader(const TJpegReader&) = delete;
    TJpegReader& operator=(const TJpegReader&) = delete;

    TJpegSession& Session() { return m_session; }
    // Nothing, with libjpeg's reason in error.
    Ref<TSurface> Failed(std::string& error) const
    {
        error = m_session.errors.message[0] ? m_session.errors.message : "does not decode";
        return nullptr;
    }

private:
    TJpegSession m_session;
};

} // namespace

Ref<TSurface> DecodeJpeg(std::span<const std::byte> file, std::string& error, int64_t maxPixels)
{
    if (file.size() < 2 || file[0] != std::byte{0xFF} || file[1] != std::byte{0xD8}) {
        error = "not a JPEG file";
        return nullptr;
    }
    TJpegReader reader;
    TJpegSession& session = reader.Session();
    if (!JpegCreate(&session)) return reader.Failed(error);
    // NOTE: unsigned long is 64 bits here; a file that size never reaches this point anyway.
    if (!JpegReadHeader(&session, reinterpret_cast<const unsigned char*>(file.data()),
                        static_cast<unsigned long>(file.size())))
        return reader.Failed(error);
    const jpeg_decompress_struct& info = session.info;
    if (info.num_components != 3 || (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)) {
        error = "not a colour JPEG (" + std::to_string(info.num_components) + " components)";
        return nullptr;
    }
    const int64_t pixels = int64_t{info.image_width} * info.image_height;
    if (!WithinImageLimits(info.image_width, info.image_height) || pixels > maxPixels) {
        error = "picture of " + std::to_string(info.image_width) + " x " + std::to_string(info.image_height) +
                " pixels is too large";
        return nullptr;
    }
    // A progressive file keeps every coefficient: 2 bytes each, at most 3 per pixel, so the
    // working memory follows from the pixel limit (272 MB at most).
    const long memoryLimit = static_cast<long>(pixels * kJpegBytesPerPixel + kJpegBaseMemory);
    if (!JpegStart(&session, memoryLimit)) return reader.Failed(error);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    if (info.output_components != 4) {
        error = "unexpected output layout";
        return nullptr;
    }
    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(width, height);
    if (surface->GetWidth() != width || surface->GetHeight() != height) {
        error = "no surface of that size";
        return nullptr;
    }
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = reinterpret_cast<JSAMPROW>(surface->ScanLine(y));
    if (!JpegReadRows(&session, rows.data())) return reader.Failed(error);
    surface->SetHasAlpha(false);
    return surface;
}

} // namespace glint
