/*
 * Decodes PNG files held in memory through libpng, either into a new colour surface or into the
 * alpha bytes of an existing one. Both entry points build a TPngReader, call ReadHeader to check
 * signature, size and plausibility, check the colour type, prepare row pointers and then call
 * ReadRows, which relies on the header already read. A TPngSource inside the reader serves
 * libpng's read and error callbacks alike. An error stores its message there and jumps back to the
 * setjmp of the running function, which returns false, and the reader then hands the message to
 * the caller.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/resources/image_decode.h"

namespace glint {
namespace {

// WARNING: libpng reports errors by longjmp. Every function below that calls setjmp is plain C
// in spirit: it holds no object with a destructor, so the jump skips nothing that must run.
// Allocation and everything C++ happens in the callers, between those calls.

struct TPngSource {
    // The bytes are borrowed, so the file must outlive the reader. The position never passes the
    // size, which keeps the subtraction in PngReadBytes from wrapping.
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
    char message[200];
};

void PngReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    // Compared with what remains rather than by adding to the position, which could overflow: at
    // position 90 of 100, a request for 12 fails since 10 are left. png_error does not return, so
    // the copy below is not reached.
    if (count > source->size - source->position) png_error(png, "file ends early");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// libpng requires that its error callback not return, hence the jump. The text is copied first
// because it may live in a stack frame that the jump abandons; a longer one is cut to 199
// characters.
void PngFail(png_structp png, png_const_charp message)
{
    auto* source = static_cast<TPngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Warnings are about chunks libpng skipped; the picture itself is fine.
void PngIgnoreWarning(png_structp, png_const_charp) {}

struct TPngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
};

bool PngReadHeader(png_structp png, png_infop info, TPngHeader* header)
{
    // Each function arms its own jump target, because one set by a function that has already
    // returned is no longer valid.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colourType, &interlace,
                 nullptr, nullptr);
    return true;
}

enum class TPngOutput { Bgra, Grey };

// The transformations to 4 bytes (blue, green, red, alpha or 255) or 1 grey byte per pixel, then
// the whole picture into the given rows.
bool PngReadRows(png_structp png, png_infop info, TPngOutput output, const TPngHeader* header, png_bytepp rows,
                 png_size_t rowBytes)
{
    if (setjmp(png_jmpbuf(png))) return false;
    if (header->bitDepth == 16) png_set_strip_16(png);
    if (output == TPngOutput::Bgra) {
        png_set_bgr(png);
        // The filler supplies the missing fourth byte as 255; an RGBA picture already has its
        // alpha there.
        if (header->colourType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else if (header->bitDepth < 8) {
        // Values are scaled as well as unpacked, so white stays white: a 1-bit 1 becomes 255 and a
        // 2-bit 2 becomes 170.
        png_set_expand_gray_1_2_4_to_8(png);
    }
    png_set_interlace_handling(png);
    // Must follow all the transformations: only then does png_get_rowbytes give the output layout.
    // The check below keeps libpng from writing past the caller's rows; ten RGB pixels with filler
    // must come to 40 bytes, not 30.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");
    png_read_image(png, rows);
    return true;
}

// Channels as stored in the file, before any transformation; a palette pixel is a single index.
int ChannelCount(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1; // palette
    }
}

// One PNG being read: libpng's structures and the bytes they read from.
class TPngReader {
public:
    explicit TPngReader(std::span<const std::byte> file)
        : m_source{reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0, {}}
    {
        // Either allocation may fail. The constructor does not report it: m_info stays null and
        // ReadHeader turns that into an error.
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_source, PngFail, PngIgnoreWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
        if (m_info) {
            png_set_read_fn(m_png, &m_source, PngReadBytes);
            // libpng itself then refuses a longer side while reading the header, which leaves only
            // the pixel count to check in ReadHeader.
            png_set_user_limits(m_png, kMaxImageSide, kMaxImageSide);
        }
    }
    ~TPngReader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    // libpng holds pointers to m_source, so a copied reader would share its structures and still
    // read through the first one's source.
    TPngReader(const TPngReader&) = delete;
    TPngReader& operator=(const TPngReader&) = delete;

    // The header, checked against the limits; false with the reason otherwise.
    bool ReadHeader(int64_t maxPixels, std::string& error)
    {
        if (!m_info) {
            error = "out of memory";
            return false;
        }
        // The length is tested first because png_sig_cmp reads eight bytes.
        if (m_source.size < 8 || png_sig_cmp(m_source.data, 0, 8) != 0) {
            error = "not a PNG file";
            return false;
        }
        if (!PngReadHeader(m_png, m_info, &m_header)) return Failed(error);
        const int64_t pixels = int64_t{m_header.width} * m_header.height;
        if (pixels > maxPixels) {
            error = "picture of " + std::to_string(m_header.width) + " x " + std::to_string(m_header.height) +
                    " pixels is too large";
            return false;
        }
        // Deflate packs at most 1032 bytes into one, so a file this short cannot hold the rows it
        // announces: refuse it before the pixels are allocated.
        const uint64_t rowBytes =
            (uint64_t{m_header.width} * static_cast<uint64_t>(ChannelCount(m_header.colourType) * m_header.bitDepth) +
             7) / 8;
        // Each row is preceded by one filter byte. For 1000 x 1000 in 8-bit RGB, rows take 3000
        // bytes and the raw data 3,001,000, so a file under 2907 bytes is refused.
        const uint64_t rawBytes = uint64_t{m_header.height} * (rowBytes + 1);
        if (rawBytes > uint64_t{m_source.size} * 1032 + 1024) {
            error = "file too short for a picture of " + std::to_string(m_header.width) + " x " +
                    std::to_string(m_header.height) + " pixels";
            return false;
        }
        return true;
    }

    const TPngHeader& Header() const { return m_header; }

    // Needs a successful ReadHeader, and one pointer in rows for each row of the picture, since
    // libpng writes them all.
    bool ReadRows(TPngOutput output, std::vector<png_bytep>& rows, png_size_t rowBytes, std::string& error)
    {
        if (!PngReadRows(m_png, m_info, output, &m_header, rows.data(), rowBytes)) return Failed(error);
        return true;
    }

private:
    bool Failed(std::string& error)
    {
        error = m_source.message[0] ? m_source.message : "does not decode";
        return false;
    }

    TPngSource m_source;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    TPngHeader m_header{};
};

} // namespace

Ref<TSurface> DecodeColourPng(std::span<const std::byte> file, std::string& error, int64_t maxPixels)
{
    TPngReader reader(file);
    if (!reader.ReadHeader(maxPixels, error)) return nullptr;
    const TPngHeader& header = reader.Header();
    if (header.colourType != PNG_COLOR_TYPE_RGB && header.colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        error = header.colourType == PNG_COLOR_TYPE_PALETTE ? "palette PNG, not a colour PNG"
                                                            : "grey PNG, not a colour PNG";
        return nullptr;
    }
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(width, height);
    // The size is read back because the row pointers below rely on it: libpng will write width
    // times 4 bytes to each of the height rows.
    if (surface->GetWidth() != width || surface->GetHeight() != height) {
        error = "no surface of that size";
        return nullptr;
    }
    // The surface keeps blue, green, red, alpha in memory: libpng writes straight into its rows.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(surface->ScanLine(y));
    if (!reader.ReadRows(TPngOutput::Bgra, rows, static_cast<png_size_t>(width) * 4, error)) return nullptr;
    surface->SetHasAlpha(header.colourType == PNG_COLOR_TYPE_RGB_ALPHA);
    return surface;
}

bool ApplyGreyPngAlpha(std::span<const std::byte> file, ISurface& surface, std::string& error, int64_t maxPixels)
{
    TPngReader reader(file);
    if (!reader.ReadHeader(maxPixels, error)) return false;
    const TPngHeader& header = reader.Header();
    // Grey with an alpha channel is refused too: the buffer below has exactly one byte per pixel.
    if (header.colourType != PNG_COLOR_TYPE_GRAY) {
        error = "alpha picture is not a grey PNG";
        return false;
    }
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    if (width < surface.GetWidth() || height < surface.GetHeight()) {
        error = "alpha picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " is smaller than the colour picture of " + std::to_string(surface.GetWidth()) + " x " +
                std::to_string(surface.GetHeight());
        return false;
    }
    // The picture is decoded whole into its own buffer first. It may be wider than the surface,
    // and a file that breaks off halfway must leave the surface untouched.
    const std::size_t rowBytes = static_cast<std::size_t>(width);
    std::vector<unsigned char> grey(rowBytes * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = grey.data() + y * rowBytes;
    if (!reader.ReadRows(TPngOutput::Grey, rows, rowBytes, error)) return false;
    // Runs over the surface's size, so extra columns and rows of the alpha picture are ignored.
    // Only the top byte changes: 0xFF102030 with a grey value of 128 becomes 0x80102030.
    for (int y = 0; y < surface.GetHeight(); ++y) {
        uint32_t* row = surface.ScanLine(y);
        const unsigned char* values = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < surface.GetWidth(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t{values[x]} << 24);
    }
    return true;
}

} // namespace glint
