// Image files come from data folders and archives: any bytes must decode or fail cleanly
// through the PNG and JPEG decoders of image resources. An input may also be a paired picture:
// the colour JPEG, kPairMark, then the grey PNG of its alpha, as an image resource of the
// "jpng" format loads them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/resources/image_decode.h"

namespace {

// Well below the program's cap, so that a header announcing a huge picture stays within the
// fuzzer's memory limit; the refusal path for larger ones is the same.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 22;

constexpr std::string_view kPairMark("\0glint-alpha\0", 13);

std::span<const std::byte> Bytes(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(kPairMark);
    const std::string_view colourFile = input.substr(0, mark);
    const std::string_view alphaFile =
        mark == std::string_view::npos ? input : input.substr(mark + kPairMark.size());
    std::string error;
    (void)glint::DecodeColourPng(Bytes(colourFile), error, kFuzzMaxPixels);
    glint::Ref<glint::TSurface> colour = glint::DecodeJpeg(Bytes(colourFile), error, kFuzzMaxPixels);
    if (!colour) {
        colour = glint::Create<glint::TSurface>();
        colour->SetSize(3, 2);
    }
    (void)glint::ApplyGreyPngAlpha(Bytes(alphaFile), *colour, error, kFuzzMaxPixels);
    return 0;
}
