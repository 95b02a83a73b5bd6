/*
 * Turns picture files into surfaces, compares frames with them pixel by pixel, and reads a
 * player's hex-enciphered files back into a storage tree. Both readers report failure as a
 * non-fatal expectation and still return, so callers must test the result before using it.
 */
#include "shell_pictures.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/resources/image_decode.h"
#include "engine/storage/cipher.h"

namespace glint::test {
namespace {

// Red, green and blue each within the blend's rounding: a picture with an alpha channel is
// blended even where it is opaque, which may take one off a channel.
bool Near(uint32_t a, uint32_t b)
{
    // Bits 24 to 31 are left out; channel values 16 and 17 match, 16 and 18 do not.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kBlendRounding)
            return false;
    return true;
}

} // namespace

Ref<TSurface> DecodePicture(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::span<const std::byte> data(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    std::string error;
    // The match is case-sensitive: ".JPG" would go to the PNG decoder.
    Ref<TSurface> picture = file.extension() == ".jpg" ? DecodeJpeg(data, error) : DecodeColourPng(data, error);
    EXPECT_TRUE(picture) << file << ": " << error;
    return picture;
}

TPictureCheck CompareOpaque(const ISurface& frame, int32_t x, int32_t y, const ISurface& picture, const TRect& source)
{
    TPictureCheck check;
    for (int32_t sy = source.top; sy < source.bottom; ++sy) {
        for (int32_t sx = source.left; sx < source.right; ++sx) {
            const uint32_t pixel = picture.GetPixel(sx, sy);
            // Skipped pixels enter neither count, so a fully transparent rectangle gives differing
            // 0; callers check compared as well.
            if (picture.GetHasAlpha() && pixel >> 24 != 0xFF) continue;
            ++check.compared;
            // With source.left 24 and x 190, column 24 is looked up at frame column 190.
            if (!Near(frame.GetPixel(x + sx - source.left, y + sy - source.top), pixel)) ++check.differing;
        }
    }
    return check;
}

Ref<IHierStorage> ReadPlayerFile(const std::filesystem::path& file, std::string_view key)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << file;
    Ref<IHierStorage> root;
    try {
        // A throw leaves root null, so the expectation below names the file.
        root = ParseStorage(TCipher_Xtea(key).Code(text, TCipher::kDecipher, TCipher::kHexFormat));
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(root) << file << " does not parse";
    return root;
}

} // namespace glint::test
