// Bakes a TrueType font at one pixel size into a glyph sheet (8-bit RGBA, straight alpha) and
// the glyph table of a font resource: every glyph a rectangle of the full line height, its
// spacing chosen so that "wleft" + width + "wright" is the glyph's advance.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/fontbake/resource_list.h"

namespace glint::assets {

struct TCodeRange {
    uint32_t first;
    uint32_t last; // inclusive
};

// Printable ASCII, the Latin-1 letters and signs, Cyrillic, and the dashes, quotes, ellipsis
// and euro sign that the game's texts use.
std::span<const TCodeRange> DefaultRanges();

struct TRgba {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    friend bool operator==(const TRgba&, const TRgba&) = default;
};

struct TFontStyle {
    bool gradient = false;
    TRgba top;          // the plain fill, or the gradient's colour at the cap height
    TRgba bottom;       // the gradient's colour at the baseline
    int outline = 0;   // px around every glyph; each advance grows by twice this
    TRgba outlineColour{0, 0, 0, 255};
    int shadowX = 0;   // px offset of the drop shadow (0, 0 = none)
    int shadowY = 0;
    TRgba shadowColour{0, 0, 0, 128};
};

struct TBakeOptions {
    std::string fontFile;
    int pixelSize = 16;
    TFontStyle style;
    int gap = 1;                   // px between glyph rectangles and around the sheet
    std::vector<TCodeRange> ranges; // empty = DefaultRanges()
};

struct TBakedGlyph {
    uint32_t code = 0; // UTF-16 code unit (all baked characters are in the BMP)
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int wleft = 0;
    int wright = 0;
};

struct TBakedFont {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;      // width * height * 4 bytes, top row first
    std::vector<TBakedGlyph> glyphs; // in code order
    int lineHeight = 0;             // every glyph's height
    std::vector<uint32_t> missing;  // codes of the ranges that the font has no glyph for
};

// Nothing when the font cannot be opened or a setting is out of range (logged under
// "fontbake" with the file).
[[nodiscard]] std::optional<TBakedFont> BakeFont(const TBakeOptions& options);

struct TPacking {
    int width = 0;
    int height = 0;
    std::vector<std::pair<int, int>> positions; // top-left of each rectangle, in input order
};

// Rectangles placed left to right in rows of the given width, each row as tall as its
// tallest rectangle, with `gap` pixels between them and at the sheet's edges.
TPacking PackRows(const std::vector<std::pair<int, int>>& sizes, int gap, int sheetWidth);
// PackRows at the width that gives the squarest sheet (the smaller one on a tie).
TPacking PackCompact(const std::vector<std::pair<int, int>>& sizes, int gap);

// The font's "resource" element (type "FontResource", format "png") with its "symbols";
// zero values of "left", "top", "wleft" and "wright" are left out, as the font saves them.
TXmlElement FontResourceElement(const std::string& name, const std::string& file, const TBakedFont& font);

} // namespace glint::assets
