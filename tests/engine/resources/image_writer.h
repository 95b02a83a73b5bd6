// Test pictures made on the spot: PNG files through libpng and JPEG files through libjpeg, as
// bytes in memory, so that the tests carry no binary files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace glint::test {

// Colour 0xAARRGGBB of the pixel at (x, y); grey pictures take the blue byte as their value.
using PixelAt = std::function<uint32_t(int x, int y)>;

enum class PngLayout { Rgb, Rgba, Grey, GreyAlpha, Palette };

struct TestPng {
    int width = 4;
    int height = 3;
    PngLayout layout = PngLayout::Rgb;
    int bitDepth = 8; // 16 for 16-bit channels; 1, 2, 4 for grey
    bool interlaced = false;
    bool transparentColour = false; // a tRNS chunk naming pixel (0, 0)'s colour
    PixelAt pixel;                  // a default pattern when empty

    TestPng Interlaced() const { TestPng s = *this; s.interlaced = true; return s; }
    TestPng WithTransparentColour() const { TestPng s = *this; s.transparentColour = true; return s; }
    TestPng WithPixels(PixelAt at) const { TestPng s = *this; s.pixel = std::move(at); return s; }
};

inline TestPng Png(int width, int height, PngLayout layout, int bitDepth = 8)
{
    TestPng picture;
    picture.width = width;
    picture.height = height;
    picture.layout = layout;
    picture.bitDepth = bitDepth;
    return picture;
}

std::string EncodePng(const TestPng& picture);

// Quality 100, no chroma subsampling, so that flat colours come back within a few steps.
std::string EncodeJpeg(int width, int height, bool grey, const PixelAt& pixel, bool progressive = false);

// A valid progressive JPEG of 190 scans: the DC scan, then every AC coefficient of each
// component in a scan of its own.
std::string EncodeJpegManyScans(int width, int height, const PixelAt& pixel);

// A pattern that tells rows and columns apart: red = 40 x, green = 50 y, blue 200, alpha 10 + x.
uint32_t PatternPixel(int x, int y);

// The byte string with a PNG chunk's four-byte field at offset replaced (big-endian) and the
// chunk's CRC made right again, so that only the field is wrong. chunkStart is the offset of the
// chunk's length field.
std::string PatchPngField(std::string png, std::size_t chunkStart, std::size_t offset, uint32_t value);

} // namespace glint::test
