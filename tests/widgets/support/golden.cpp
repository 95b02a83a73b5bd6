/*
 * Compares a surface with a PNG file on disk, or writes that file when the environment asks for
 * it. The size limit comes first and holds for both ways. A comparison reads the whole file,
 * decodes it and checks the dimensions before it looks at pixels, and each obstacle gives a
 * failure with its own message. Differing pixels are all counted, but only the first is described.
 */
#include "golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/resources/image_decode.h"

namespace glint::test {

namespace {

constexpr int kMaxSide = 128;

std::filesystem::path GoldenPath(std::string_view folder, std::string_view name)
{
    return std::filesystem::path(folder) / (std::string(name) + ".png");
}

bool Updating()
{
    // Only the exact value 1 switches to writing; unset, 0 or any other text leaves the comparison
    // on.
    const char* flag = std::getenv("GLINT_UPDATE_GOLDEN");
    return flag && std::string_view(flag) == "1";
}

// RGBA, 8 bits a channel, no metadata: the same picture gives the same bytes.
bool WritePng(ISurface& picture, const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // No error handlers are given, so libpng's default one reports an error by jumping back to the
    // setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    // Made before setjmp: a longjmp out of libpng must not skip a destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    // An error inside the block returns here with a nonzero value. The block is then skipped,
    // written stays false and the cleanup below still runs.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The surface holds alpha in the top byte, while the file wants red, green, blue,
                // alpha: 0x80123456 is stored as 12 34 56 80.
                const uint32_t p = picture.GetPixel(x, y);
                png_byte* out = &row[static_cast<std::size_t>(x) * 4];
                out[0] = png_byte(p >> 16);
                out[1] = png_byte(p >> 8);
                out[2] = png_byte(p);
                out[3] = png_byte(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when writing failed. It also flushes, so
    // an error that only shows there, such as a full disk, counts as a failure.
    return std::fclose(file) == 0 && written;
}

} // namespace

::testing::AssertionResult MatchesGoldenIn(std::string_view folder, ISurface& picture, std::string_view name)
{
    if (picture.GetWidth() > kMaxSide || picture.GetHeight() > kMaxSide)
        return ::testing::AssertionFailure() << "a golden picture is at most " << kMaxSide << " pixels a side";
    const std::filesystem::path path = GoldenPath(folder, name);
    if (Updating()) {
        if (!WritePng(picture, path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "no golden picture " << path
                                             << " (make it with the update_widget_goldens target)";
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const Ref<TSurface> golden =
        DecodeColourPng(std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()), error);
    if (!golden) return ::testing::AssertionFailure() << path << " does not decode: " << error;
    // The loop below uses the picture's bounds for both surfaces, so the sizes must be equal
    // first.
    if (golden->GetWidth() != picture.GetWidth() || golden->GetHeight() != picture.GetHeight())
        return ::testing::AssertionFailure() << name << " is " << picture.GetWidth() << " x " << picture.GetHeight()
                                             << ", its golden picture " << golden->GetWidth() << " x "
                                             << golden->GetHeight();
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint32_t actual = picture.GetPixel(x, y);
            const uint32_t expected = golden->GetPixel(x, y);
            if (actual == expected) continue;
            // The text is built for the first mismatch only, while the count goes on over the
            // whole picture.
            if (differing++ == 0)
                first << std::hex << "pixel (" << std::dec << x << ", " << y << ") is " << std::hex << actual
                      << ", golden " << expected;
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ; " << first.str();
}

} // namespace glint::test
