// Image files come from data folders and archives: any bytes must decode or fail cleanly
// through the PNG and JPEG decoders of image resources.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/resources/image_decode.h"

namespace {

// Well below the program's cap, so that a header announcing a huge picture stays within the
// fuzzer's memory limit; the refusal path for larger ones is the same.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = std::as_bytes(std::span(data, size));
    std::string error;
    (void)glint::DecodeColourPng(file, error, kFuzzMaxPixels);
    glint::Ref<glint::TSurface> colour = glint::DecodeJpeg(file, error, kFuzzMaxPixels);
    if (!colour) {
        colour = glint::Create<glint::TSurface>();
        colour->SetSize(3, 2);
    }
    (void)glint::ApplyGreyPngAlpha(file, *colour, error, kFuzzMaxPixels);
    return 0;
}
