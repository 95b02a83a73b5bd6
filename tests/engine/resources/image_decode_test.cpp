/*
 * Tests the decoders that turn PNG and JPEG bytes into surfaces, and the one that writes a grey
 * PNG into the alpha channel of an existing surface. Pictures are encoded in memory from pixel
 * functions, decoded, and compared pixel by pixel with the same functions. Broken files are made
 * by cutting, patching or damaging good ones, and must fail with an error text that names the
 * cause. Size limits are tested by patching headers, so no huge picture has to be encoded.
 */
#include "engine/core/resources/image_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>

#include "image_writer.h"

namespace glint {
namespace {

using test::EncodeJpeg;
using test::EncodePng;
using test::Png;
using test::PngLayout;
using test::TestPng;

// A view without a copy: the string must outlive it. A temporary passed directly in a decoder call
// does, as it lives until the end of the full expression.
std::span<const std::byte> Bytes(const std::string& file) { return std::as_bytes(std::span(file.data(), file.size())); }

// Flat 8 x 8 blocks, which a JPEG at full quality gives back within a step or two.
uint32_t Blocks(int x, int y)
{
    // Two blocks make a row of the pattern: pixel (8, 8) gives 1 + 2 = 3, the light grey, and from
    // y = 16 on the colours start again. Flat blocks match the 8 x 8 units JPEG compresses, so no
    // edge falls inside a unit and blurs it.
    static const uint32_t colours[4] = {0xFFC02010, 0xFF20A040, 0xFF3040E0, 0xFFF0F0F0};
    return colours[(x / 8 + 2 * (y / 8)) % 4];
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Compares byte by byte, alpha included, since a difference of the whole words would let one
    // channel's error carry into the next.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

struct ColourPngCase {
    const char* name;
    TestPng picture;
    bool decodes;
    bool hasAlpha;
};

// The rows cover bit depth, interlacing and colour layout. Grey and palette pictures are valid
// PNGs that this decoder must still turn down.
class ColourPngTest : public ::testing::TestWithParam<ColourPngCase> {};

TEST_P(ColourPngTest, TakesColourLayoutsOnly)
{
    const ColourPngCase& c = GetParam();
    std::string error;
    Ref<TSurface> surface = DecodeColourPng(Bytes(EncodePng(c.picture)), error);
    if (!c.decodes) {
        EXPECT_FALSE(surface);
        // The text is checked too, so that a refusal for some other cause does not pass as the
        // expected one.
        EXPECT_NE(error.find("not a colour PNG"), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(surface) << error;
    // ASSERT, not EXPECT: with a wrong size the loops below would read pixels the surface does not
    // have.
    ASSERT_EQ(surface->GetWidth(), c.picture.width);
    ASSERT_EQ(surface->GetHeight(), c.picture.height);
    EXPECT_EQ(surface->GetHasAlpha(), c.hasAlpha);
    // Row 0 is the picture's top row; without an alpha channel every alpha byte is 255.
    for (int y = 0; y < c.picture.height; ++y) {
        for (int x = 0; x < c.picture.width; ++x) {
            // The pattern has its own alpha, which the file keeps only in a layout with alpha;
            // otherwise the top byte is forced to 255. A single transparent colour counts as no
            // alpha, so that row expects opaque pixels as well.
            const uint32_t expected = test::PatternPixel(x, y) | (c.hasAlpha ? 0u : 0xFF000000u);
            ASSERT_EQ(surface->GetPixel(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ColourPngTest,
    ::testing::Values(ColourPngCase{"Rgb8", Png(4, 3, PngLayout::Rgb, 8), true, false},
                      ColourPngCase{"Rgba8", Png(4, 3, PngLayout::Rgba, 8), true, true},
                      ColourPngCase{"Rgb16", Png(4, 3, PngLayout::Rgb, 16), true, false},
                      ColourPngCase{"Rgba16", Png(5, 2, PngLayout::Rgba, 16), true, true},
                      ColourPngCase{"Interlaced", Png(6, 6, PngLayout::Rgba, 8).Interlaced(), true, true},
                      ColourPngCase{"SingleColourTransparencyIsOpaque",
                                    Png(4, 3, PngLayout::Rgb, 8).WithTransparentColour(), true,
                                    false},
                      ColourPngCase{"Palette", Png(4, 3, PngLayout::Palette, 8), false, false},
                      ColourPngCase{"Grey", Png(4, 3, PngLayout::Grey, 8), false, false},
                      ColourPngCase{"GreyWithAlpha", Png(4, 3, PngLayout::GreyAlpha, 8), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecodeTest, ColourJpegDecodesOpaque)
{
    // Both encodings must give the same picture within the same tolerance.
    for (const bool progressive : {false, true}) {
        std::string error;
        Ref<TSurface> surface = DecodeJpeg(Bytes(EncodeJpeg(16, 24, false, Blocks, progressive)), error);
        ASSERT_TRUE(surface) << error;
        EXPECT_EQ(surface->GetWidth(), 16);
        EXPECT_EQ(surface->GetHeight(), 24);
        EXPECT_FALSE(surface->GetHasAlpha());
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 16; ++x) {
                // JPEG is lossy, so channels may be off by up to 3; alpha should be 255 on both
                // sides.
                ASSERT_TRUE(Near(surface->GetPixel(x, y), Blocks(x, y), 3))
                    << std::hex << surface->GetPixel(x, y) << " at " << std::dec << x << ", " << y;
            }
        }
    }
}

TEST(JpegDecodeTest, GreyJpegIsRefused)
{
    std::string error;
    EXPECT_FALSE(DecodeJpeg(Bytes(EncodeJpeg(8, 8, true, Blocks)), error));
    EXPECT_NE(error.find("not a colour JPEG"), std::string::npos) << error;
}

// The offset of the first marker 0xFF, code in a JPEG (past the two start bytes).
std::size_t FindMarker(const std::string& jpeg, unsigned char code)
{
    // Starts behind the two start bytes and stops one short of the end, as two bytes are read per
    // step. The casts matter: where char is signed, a stored 0xFF reads as -1 and would never
    // equal 0xFF.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == code) return i;
    return std::string::npos;
}

std::string JpegWithSize(int width, int height)
{
    // The compressed data stays that of an 8 x 8 picture; only the announced size changes.
    std::string jpeg = EncodeJpeg(8, 8, false, Blocks);
    const std::size_t sof = FindMarker(jpeg, 0xC0);
    // Marker, length (2), precision (1), height (2), width (2).
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    // JPEG stores sizes with the high byte first: 2000 is 0x07D0, so 0x07 goes in before 0xD0.
    jpeg[sof + 6] = static_cast<char>(height);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width);
    return jpeg;
}

// Chunks start after the 8-byte signature; IHDR is first, its width at 16 and height at 20.
constexpr std::size_t kIhdr = 8;

std::string PngWithSize(uint32_t width, uint32_t height)
{
    // A real picture of one pixel, so the file stays tiny whatever size its header announces.
    std::string png = EncodePng(Png(1, 1, PngLayout::Rgb, 8));
    png = test::PatchPngField(png, kIhdr, 16, width);
    // The sizes used below probe separate limits. 16384 x 2048 is expected to fail for its missing
    // rows and not for its size, 20000 x 1 for its width, and 8192 x 8192, about 67 million
    // pixels, for its total.
    return test::PatchPngField(png, kIhdr, 20, height);
}

enum class Decoder { ColourPng, Jpeg, GreyPng };

struct BrokenFileCase {
    const char* name;
    Decoder decoder;
    // A plain function pointer, to which lambdas without captures convert. The file is thus built
    // when its test runs, not when the table is set up.
    std::string (*make)();
    const char* reason; // a part of the error text
    // Rows that leave this out use the decoder's normal cap. The two "PixelCap" rows lower it to
    // 1048576, which 2000 x 2000, or 4000000 pixels, exceeds.
    int64_t maxPixels = kMaxImagePixels;
};

class BrokenFileTest : public ::testing::TestWithParam<BrokenFileCase> {};

TEST_P(BrokenFileTest, FailsWithAReason)
{
    const BrokenFileCase& c = GetParam();
    const std::string file = c.make();
    std::string error;
    bool decoded = false;
    switch (c.decoder) {
    case Decoder::ColourPng: decoded = static_cast<bool>(DecodeColourPng(Bytes(file), error, c.maxPixels)); break;
    case Decoder::Jpeg: decoded = static_cast<bool>(DecodeJpeg(Bytes(file), error, c.maxPixels)); break;
    case Decoder::GreyPng: {
        // This decoder fills an existing surface instead of making one, so it needs a target; one
        // pixel will do, as the file is meant to fail.
        Ref<TSurface> surface = Create<TSurface>();
        surface->SetSize(1, 1);
        decoded = ApplyGreyPngAlpha(Bytes(file), *surface, error, c.maxPixels);
        break;
    }
    }
    EXPECT_FALSE(decoded);
    // Looks for a part of the message only, so wording around the reason may change freely.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Keeps the signature and the headers of the larger test files, so the failure comes while the
// picture data is read.
std::string HalfOf(std::string file) { return file.substr(0, file.size() / 2); }

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFileTest,
    ::testing::Values(
        BrokenFileCase{"EmptyPng", Decoder::ColourPng, [] { return std::string(); }, "not a PNG"},
        BrokenFileCase{"TextAsPng", Decoder::ColourPng, [] { return std::string("hello, world"); }, "not a PNG"},
        BrokenFileCase{"TruncatedPng", Decoder::ColourPng,
                       [] { return HalfOf(EncodePng(Png(64, 64, PngLayout::Rgba, 8))); }, ""},
        BrokenFileCase{"TruncatedGreyPng", Decoder::GreyPng,
                       [] { return HalfOf(EncodePng(Png(64, 64, PngLayout::Grey, 8))); }, ""},
        BrokenFileCase{"DamagedPngData", Decoder::ColourPng,
                       [] {
                           std::string png = EncodePng(Png(16, 16, PngLayout::Rgb, 8));
                           const std::size_t idat = png.find("IDAT");
                           // The chunk's data follows its four-letter type, so offset 8 is the
                           // fifth data byte. Changing it breaks the chunk's checksum, and the
                           // error must name the chunk.
                           png[idat + 8] = static_cast<char>(png[idat + 8] ^ 0x55);
                           return png;
                       },
                       "IDAT"},
        BrokenFileCase{"PngAnnouncingMoreRowsThanItHolds", Decoder::ColourPng, [] { return PngWithSize(16384, 2048); },
                       "too short"},
        BrokenFileCase{"PngWiderThanAnySurface", Decoder::ColourPng, [] { return PngWithSize(20000, 1); }, "IHDR"},
        BrokenFileCase{"PngOverTheImageLimits", Decoder::ColourPng, [] { return PngWithSize(8192, 8192); },
                       "too large"},
        BrokenFileCase{"PngOverThePixelCap", Decoder::ColourPng, [] { return PngWithSize(2000, 2000); }, "too large",
                       int64_t{1} << 20},
        BrokenFileCase{"EmptyJpeg", Decoder::Jpeg, [] { return std::string(); }, "not a JPEG"},
        BrokenFileCase{"TruncatedJpeg", Decoder::Jpeg, [] { return HalfOf(EncodeJpeg(64, 64, false, Blocks)); },
                       "Premature end"},
        BrokenFileCase{"JpegStartOnly", Decoder::Jpeg, [] { return std::string("\xFF\xD8", 2); }, ""},
        BrokenFileCase{"JpegWithBadPrecision", Decoder::Jpeg,
                       [] {
                           std::string jpeg = EncodeJpeg(8, 8, false, Blocks);
                           // Marker and length take two bytes each, which puts the sample
                           // precision at offset 4.
                           jpeg[FindMarker(jpeg, 0xC0) + 4] = 7;
                           return jpeg;
                       },
                       "precision"},
        BrokenFileCase{"JpegOfEndlessScans", Decoder::Jpeg,
                       [] { return test::EncodeJpegManyScans(16, 16, Blocks); }, "scans"},
        BrokenFileCase{"JpegWiderThanAnySurface", Decoder::Jpeg, [] { return JpegWithSize(20000, 8); }, "too large"},
        BrokenFileCase{"JpegOverTheImageLimits", Decoder::Jpeg, [] { return JpegWithSize(8192, 8192); }, "too large"},
        BrokenFileCase{"JpegOverThePixelCap", Decoder::Jpeg, [] { return JpegWithSize(2000, 2000); }, "too large",
                       int64_t{1} << 20}),
    [](const auto& info) { return std::string(info.param.name); });

struct GreyAlphaCase {
    const char* name;
    TestPng picture;
    int surfaceWidth;
    int surfaceHeight;
    bool applies;
};

// Covers the grey bit depths, interlacing, pictures larger or smaller than the surface, and
// layouts that must be refused.
class GreyAlphaTest : public ::testing::TestWithParam<GreyAlphaCase> {};

TEST_P(GreyAlphaTest, GreyValuesBecomeAlpha)
{
    const GreyAlphaCase& c = GetParam();
    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(c.surfaceWidth, c.surfaceHeight);
    // A known opaque colour everywhere, so that both a changed colour and an alpha written by a
    // refused picture can be seen.
    for (int y = 0; y < c.surfaceHeight; ++y)
        for (int x = 0; x < c.surfaceWidth; ++x) surface->ScanLine(y)[x] = 0xFF123456;
    std::string error;
    const bool applied = ApplyGreyPngAlpha(Bytes(EncodePng(c.picture)), *surface, error);
    EXPECT_EQ(applied, c.applies) << error;
    // 16-bit grey is reduced to 8 bits on the way into alpha, so the expectation is worked out at
    // depth 8.
    const int depth = c.picture.bitDepth == 16 ? 8 : c.picture.bitDepth;
    for (int y = 0; y < c.surfaceHeight; ++y) {
        for (int x = 0; x < c.surfaceWidth; ++x) {
            // The grey value at the picture's depth, scaled to 8 bits.
            const unsigned value = (c.picture.pixel(x, y) & 0xFF) >> (8 - depth);
            // Scaling by the largest value of the depth maps full grey to 255. At 4 bits the ramp
            // value 185 is stored as 185 >> 4 = 11 and gives 11 * 255 / 15 = 187; at 1 bit the
            // only results are 0 and 255.
            const unsigned alpha = applied ? value * 255 / ((1u << depth) - 1) : 0xFF;
            // The colour bytes must survive in both cases, and after a refusal alpha is still 255
            // throughout. Picture and surface share the same x and y, so a larger picture supplies
            // its top left corner.
            ASSERT_EQ(surface->GetPixel(x, y), (alpha << 24) | 0x123456u) << "at " << x << ", " << y;
        }
    }
}

// The unequal steps for x and y make swapped axes or shifted rows show. Values wrap at 256: x = 8
// in row 0 gives 296, kept as 40.
uint32_t GreyRamp(int x, int y) { return static_cast<uint32_t>(x * 37 + y * 11) & 0xFF; }

INSTANTIATE_TEST_SUITE_P(
    Pictures, GreyAlphaTest,
    ::testing::Values(GreyAlphaCase{"Grey8", Png(5, 4, PngLayout::Grey, 8).WithPixels(GreyRamp), 5, 4, true},
                      GreyAlphaCase{"Grey16", Png(5, 4, PngLayout::Grey, 16).WithPixels(GreyRamp), 5, 4, true},
                      GreyAlphaCase{"Grey1", Png(9, 2, PngLayout::Grey, 1).WithPixels(GreyRamp), 9, 2, true},
                      GreyAlphaCase{"Grey4", Png(9, 2, PngLayout::Grey, 4).WithPixels(GreyRamp), 9, 2, true},
                      GreyAlphaCase{"GreyInterlaced", Png(7, 7, PngLayout::Grey, 8).Interlaced().WithPixels(GreyRamp),
                                    7, 7, true},
                      GreyAlphaCase{"LargerPictureGivesItsCorner", Png(8, 8, PngLayout::Grey, 8).WithPixels(GreyRamp),
                                    5, 4, true},
                      GreyAlphaCase{"NarrowerPictureRefused", Png(4, 4, PngLayout::Grey, 8).WithPixels(GreyRamp), 5, 4,
                                    false},
                      GreyAlphaCase{"LowerPictureRefused", Png(5, 3, PngLayout::Grey, 8).WithPixels(GreyRamp), 5, 4,
                                    false},
                      GreyAlphaCase{"ColourPictureRefused", Png(5, 4, PngLayout::Rgb, 8).WithPixels(GreyRamp), 5, 4,
                                    false},
                      GreyAlphaCase{"GreyWithAlphaRefused", Png(5, 4, PngLayout::GreyAlpha, 8).WithPixels(GreyRamp), 5,
                                    4, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace glint
