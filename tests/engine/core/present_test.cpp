/*
 * Checks how colour masks become channel formats and how 32-bit pixels are converted to a
 * display's pixel layout. Masks are first split into a shift and a bit count, and the resulting
 * format then drives both the row converter and the single-colour converter. Destination buffers
 * are pre-filled with 0xEE, so a write outside the converted pixels, or on a refused depth, shows
 * up as a changed byte.
 */
#include "engine/core/present.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace glint {
namespace {

TEST(PresentTest, ChannelsComeFromTheirMasks)
{
    struct Case {
        uint32_t mask;
        uint8_t shift;
        uint8_t bits;
    };
    // Shift is the position of the lowest set bit and bits is the number of set bits: 0x07E0
    // covers bits 5 to 10, giving 5 and 6. A zero mask must give zero for both, and 0x80000000
    // checks the top bit.
    const Case cases[] = {
        {0xF800, 11, 5}, {0x07E0, 5, 6}, {0x001F, 0, 5}, {0x7C00, 10, 5},
        {0xFF0000, 16, 8}, {0xFF000000u, 24, 8}, {0, 0, 0}, {0x80000000u, 31, 1},
    };
    for (const Case& c : cases) {
        const TChannelFormat channel = ChannelFromMask(c.mask);
        EXPECT_EQ(channel.mask, c.mask);
        EXPECT_EQ(channel.shift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(channel.bits, c.bits) << std::hex << c.mask;
    }
}

// Three pixels of one row in, the bytes of the converted row out.
struct ConvertCase {
    const char* name;
    int depth;
    uint32_t red, green, blue;
    std::vector<uint8_t> expected;
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.name; }

class PresentConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(PresentConvertTest, ConvertsOneRow)
{
    const ConvertCase& c = GetParam();
    // The alpha byte of the back buffer never reaches the display.
    const uint32_t source[3] = {0xAAFF8040u, 0x00123456u, 0xFF0000FFu};
    // The longest expected row is 12 bytes, so at least 4 filler bytes remain to reveal a write
    // past the third pixel.
    std::vector<uint8_t> row(16, 0xEE);
    ASSERT_TRUE(ConvertToDisplay(source, sizeof source, 3, 1, row.data(), 16, c.depth,
                                 PixelFormatFromMasks(c.red, c.green, c.blue)));
    std::vector<uint8_t> converted(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(c.expected.size()));
    EXPECT_EQ(converted, c.expected);
    for (std::size_t i = c.expected.size(); i < row.size(); ++i) EXPECT_EQ(row[i], 0xEE) << "byte " << i;
}

// Expected bytes are listed low byte first. In Rgbx32Recomposed, FF8040 puts red in bits 24 to 31,
// green in 16 to 23 and blue in 8 to 15, making 0xFF804000, stored as 00 40 80 FF.
INSTANTIATE_TEST_SUITE_P(
    Formats, PresentConvertTest,
    testing::Values(
        // The standard order copies whole pixels, alpha byte and all.
        ConvertCase{"Rgb32Copied", 32, 0xFF0000, 0xFF00, 0xFF,
                    {0x40, 0x80, 0xFF, 0xAA, 0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x00, 0xFF}},
        ConvertCase{"Bgr32Recomposed", 32, 0xFF, 0xFF00, 0xFF0000,
                    {0xFF, 0x80, 0x40, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00, 0xFF, 0x00}},
        ConvertCase{"Rgbx32Recomposed", 32, 0xFF000000u, 0xFF0000, 0xFF00,
                    {0x00, 0x40, 0x80, 0xFF, 0x00, 0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x00}},
        ConvertCase{"Rgb24LowBytes", 24, 0xFF0000, 0xFF00, 0xFF, {0x40, 0x80, 0xFF, 0x56, 0x34, 0x12, 0xFF, 0x00, 0x00}},
        ConvertCase{"Bgr24Recomposed", 24, 0xFF, 0xFF00, 0xFF0000, {0xFF, 0x80, 0x40, 0x12, 0x34, 0x56, 0x00, 0x00, 0xFF}},
        // 565: FF8040 -> 11111 100000 01000 = 0xFC08; 123456 -> 00010 001101 01010 = 0x11AA.
        ConvertCase{"Rgb565Narrowed", 16, 0xF800, 0x07E0, 0x001F, {0x08, 0xFC, 0xAA, 0x11, 0x1F, 0x00}},
        // 555: FF8040 -> 11111 10000 01000 = 0x7E08; 123456 -> 00010 00110 01010 = 0x08CA.
        ConvertCase{"Rgb555Narrowed", 16, 0x7C00, 0x03E0, 0x001F, {0x08, 0x7E, 0xCA, 0x08, 0x1F, 0x00}}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(PresentTest, RowsFollowBothStrides)
{
    // 2 x 2 pixels in rows of 3, into rows of 12 bytes with 4 bytes of padding.
    const uint32_t source[6] = {0x010203, 0x040506, 0xDEAD, 0x0708090A, 0x0B0C0D, 0xBEEF};
    std::vector<uint8_t> dest(24, 0xEE);
    // Both strides are in bytes: 12 for the source is three pixels, so the second row starts at
    // source[3] and 0xDEAD must be skipped.
    ASSERT_TRUE(ConvertToDisplay(source, 12, 2, 2, dest.data(), 12, 32, PresentPixelFormat()));
    uint32_t pixels[6];
    std::memcpy(pixels, dest.data(), sizeof pixels);
    EXPECT_EQ(pixels[0], 0x010203u);
    EXPECT_EQ(pixels[1], 0x040506u);
    // The third word of each destination row is padding and must keep its filler.
    EXPECT_EQ(pixels[2], 0xEEEEEEEEu);
    EXPECT_EQ(pixels[3], 0x0708090Au);
    EXPECT_EQ(pixels[4], 0x0B0C0Du);
    EXPECT_EQ(pixels[5], 0xEEEEEEEEu);
}

TEST(PresentTest, OtherDepthsDrawNothing)
{
    const uint32_t source[2] = {0xFFFFFF, 0xFFFFFF};
    // 15 is refused even though the 555 layout exists, because that layout is requested with depth
    // 16.
    for (const int depth : {0, 8, 15, 48}) {
        std::vector<uint8_t> dest(8, 0xEE);
        EXPECT_FALSE(ConvertToDisplay(source, 8, 2, 1, dest.data(), 8, depth, PresentPixelFormat())) << depth;
        EXPECT_EQ(dest, std::vector<uint8_t>(8, 0xEE)) << depth;
    }
}

TEST(PresentTest, ColorToFormatNarrowsEachChannel)
{
    EXPECT_EQ(ColorToFormat(0xFF8040, PresentPixelFormat()), 0xFF8040u);
    EXPECT_EQ(ColorToFormat(0xFF8040, PixelFormatFromMasks(0xF800, 0x07E0, 0x001F)), 0xFC08u);
    // With red in the low byte the channels swap ends: FF, 80, 40 becomes 0x4080FF.
    EXPECT_EQ(ColorToFormat(0xFF8040, PixelFormatFromMasks(0xFF, 0xFF00, 0xFF0000)), 0x4080FFu);
}

} // namespace
} // namespace glint
