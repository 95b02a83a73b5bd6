// PNG encoding of the glyph sheets: 8-bit RGBA, not interlaced, without time or text chunks,
// so that the same pixels always give the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace glint::assets {

// rgba holds width * height * 4 bytes, top row first. Nothing when libpng fails.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba);

} // namespace glint::assets
