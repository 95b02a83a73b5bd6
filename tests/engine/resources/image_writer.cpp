/*
 * Encodes small pictures into byte strings, pulling colours from a pixel function called once for
 * each coordinate pair. The PNG path packs a whole picture into rows at the wanted bit depth
 * before handing them to libpng, while the JPEG path feeds libjpeg row by row and serves both the
 * plain and the many-scan variant. A finished PNG can then be altered in one field with its
 * checksum recomputed, which lets a test reach the handling of that field's value.
 */
#include "image_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace glint::test {
namespace {

// libpng calls this with successive pieces of output; the io pointer is the string given to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// An empty function has to be passed, because for a null one libpng falls back to flushing the io
// pointer as a FILE, and here it is a string.
void NoFlush(png_structp) {}

int ColourType(PngLayout layout)
{
    switch (layout) {
    case PngLayout::Rgb: return PNG_COLOR_TYPE_RGB;
    case PngLayout::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngLayout::Grey: return PNG_COLOR_TYPE_GRAY;
    case PngLayout::GreyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngLayout::Palette: return PNG_COLOR_TYPE_PALETTE;
    }
    return PNG_COLOR_TYPE_RGB;
}

// Must agree with the number of samples EncodePng lists for the layout, since the row length is
// computed from it. Grey and Palette share the default of 1.
int Channels(PngLayout layout)
{
    switch (layout) {
    case PngLayout::Rgb: return 3;
    case PngLayout::Rgba: return 4;
    case PngLayout::GreyAlpha: return 2;
    default: return 1;
    }
}

// One sample of a channel at the picture's bit depth (8 or 16 bits written big-endian).
void PutSample(std::vector<unsigned char>& row, std::size_t& bit, int depth, unsigned value8)
{
    if (depth == 16) {
        // Writing the byte twice multiplies it by 257, so 0 stays 0 and 255 becomes 65535; 200
        // turns into 0xC8C8.
        row[bit / 8] = static_cast<unsigned char>(value8);
        row[bit / 8 + 1] = static_cast<unsigned char>(value8);
    } else if (depth == 8) {
        row[bit / 8] = static_cast<unsigned char>(value8);
    } else {
        // Keeps the top bits: 200 at depth 2 becomes 3.
        const unsigned value = value8 >> (8 - depth);
        // The leftmost pixel goes into the highest bits, as PNG requires. At depth 2 the second
        // pixel has bit = 2 and is shifted by 8 - 2 - 2 = 4. The result is ORed in, so the row
        // must start out zeroed.
        const int shift = 8 - depth - static_cast<int>(bit % 8);
        row[bit / 8] = static_cast<unsigned char>(row[bit / 8] | (value << shift));
    }
    bit += static_cast<std::size_t>(depth);
}

} // namespace

// Pixel (3, 2) is 0x0D7864C8: alpha 13, red 120, green 100, blue 200. Red wraps from x = 7 (280
// becomes 24) and green from y = 6 (300 becomes 44). A grey picture drawn with this pattern is a
// uniform 200, because it takes the blue byte.
uint32_t PatternPixel(int x, int y)
{
    return (static_cast<uint32_t>(10 + x) << 24) | (static_cast<uint32_t>(40 * x & 0xFF) << 16) |
           (static_cast<uint32_t>(50 * y & 0xFF) << 8) | 200u;
}

std::string EncodePng(const TestPng& picture)
{
    const PixelAt pixel = picture.pixel ? picture.pixel : PixelAt(PatternPixel);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero; the
    // structs are freed and the failure becomes an exception. This has to be set up before the
    // calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("test PNG does not encode");
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 picture.bitDepth, ColourType(picture.layout),
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Two entries match the indices 0 and 1 that the palette rows use in a chequerboard.
    png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    if (picture.layout == PngLayout::Palette) png_set_PLTE(png, info, palette, 2);
    if (picture.transparentColour) {
        const uint32_t c = pixel(0, 0);
        png_color_16 colour{};
        // The transparent colour must equal the stored samples exactly, so it is widened by 257 or
        // cut by greyShift just as PutSample does with the pixels.
        const int scale = picture.bitDepth == 16 ? 257 : 1;
        colour.red = static_cast<png_uint_16>(((c >> 16) & 0xFF) * scale);
        colour.green = static_cast<png_uint_16>(((c >> 8) & 0xFF) * scale);
        colour.blue = static_cast<png_uint_16>((c & 0xFF) * scale);
        const int greyShift = picture.bitDepth < 8 ? 8 - picture.bitDepth : 0;
        colour.gray = static_cast<png_uint_16>(((c & 0xFF) >> greyShift) * scale);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // Writes the header chunks, so the palette and transparency must be set by now.
    png_write_info(png, info);

    const std::size_t bitsPerPixel = static_cast<std::size_t>(Channels(picture.layout) * picture.bitDepth);
    // Rounds up to whole bytes: 5 grey pixels at depth 1 give (5 + 7) / 8 = 1, and 4 Rgb pixels at
    // depth 8 give 12.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * bitsPerPixel + 7) / 8;
    std::vector<std::vector<unsigned char>> rows(static_cast<std::size_t>(picture.height),
                                                 std::vector<unsigned char>(rowBytes));
    for (int y = 0; y < picture.height; ++y) {
        std::vector<unsigned char>& row = rows[static_cast<std::size_t>(y)];
        std::size_t bit = 0;
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t c = pixel(x, y);
            const unsigned a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            std::vector<unsigned> samples;
            switch (picture.layout) {
            case PngLayout::Rgba: samples = {r, g, b, a}; break;
            case PngLayout::Rgb: samples = {r, g, b}; break;
            case PngLayout::GreyAlpha: samples = {b, a}; break;
            case PngLayout::Grey: samples = {b}; break;
            case PngLayout::Palette: samples = {static_cast<unsigned>((x + y) & 1)}; break;
            }
            for (const unsigned sample : samples) PutSample(row, bit, picture.bitDepth, sample);
        }
    }
    std::vector<png_bytep> pointers;
    // These point into rows, which must not change size until the image is written.
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

std::string EncodeJpegWith(int width, int height, bool grey, const PixelAt& pixel, bool progressive,
                           const std::vector<jpeg_scan_info>* scans)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    // Component count and colour space come before jpeg_set_defaults, which picks the file's
    // colour space from them; quality and sampling come after it because it resets both.
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (!grey) {
        for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    if (progressive) jpeg_simple_progression(&info);
    if (scans) {
        // Stored as a pointer, so the caller's vector must outlive the compression.
        info.scan_info = scans->data();
        info.num_scans = static_cast<int>(scans->size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * (grey ? 1 : 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            if (grey) {
                row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(c & 0xFF);
            } else {
                row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(c >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(c >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(c);
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    // The buffer pointer and size are final once this returns. jpeg_mem_dest allocated the buffer
    // with malloc and jpeg_destroy_compress leaves it alone, hence the copy and the separate free.
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace

std::string EncodeJpeg(int width, int height, bool grey, const PixelAt& pixel, bool progressive)
{
    return EncodeJpegWith(width, height, grey, pixel, progressive, nullptr);
}

std::string EncodeJpegManyScans(int width, int height, const PixelAt& pixel)
{
    std::vector<jpeg_scan_info> scans;
    // The fields are component count, component indices, first and last coefficient, then two
    // precision shifts, zero here so that a scan carries full precision. Progressive JPEG lets the
    // DC scan hold all three components but an AC scan just one, hence the loops: 1 + 3 * 63 =
    // 190. The script itself makes the file progressive, so that flag is passed as false.
    scans.push_back(jpeg_scan_info{3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) scans.push_back(jpeg_scan_info{1, {component, 0, 0, 0}, k, k, 0, 0});
    return EncodeJpegWith(width, height, false, pixel, false, &scans);
}

std::string PatchPngField(std::string png, std::size_t chunkStart, std::size_t offset, uint32_t value)
{
    // The offset counts from the start of the file, not of the chunk.
    for (int i = 0; i < 4; ++i) png[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    const auto byteAt = [&](std::size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(png[at])); };
    const uint32_t length = byteAt(chunkStart) << 24 | byteAt(chunkStart + 1) << 16 | byteAt(chunkStart + 2) << 8 |
                            byteAt(chunkStart + 3);
    const std::size_t typeAt = chunkStart + 4;
    // The CRC covers the type and the data but not the length field. For the header chunk at 8 the
    // type is at 12, the length is 13, 17 bytes are summed and the CRC lands at 29.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + typeAt), length + 4);
    const std::size_t crcAt = typeAt + 4 + length;
    for (int i = 0; i < 4; ++i) png[crcAt + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

} // namespace glint::test
