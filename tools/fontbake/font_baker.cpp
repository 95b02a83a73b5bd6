/*
 * Turns the glyphs of a font into one RGBA sheet with per-glyph metrics, and describes that result
 * as an XML resource. BakeFont works in passes that depend on each other: it rasterises all
 * glyphs, derives a common line box from their ink, sizes and packs the cells, and only then
 * paints shadow, outline and fill. Coverage stays in pen coordinates (y down from the baseline)
 * until painting maps it to cells. The layers, extents, cell lefts, sizes, positions and baked
 * glyphs are parallel lists sharing one index, so their order must not change after the layers are
 * sorted. PackRows and PackCompact need no font and only place boxes.
 */
#include "tools/fontbake/font_baker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"

namespace glint::assets {

namespace {

constexpr const char* kTag = "fontbake";
// Caps the widths that PackCompact tries; it gives way when the widest cell with its gaps needs
// more, and the height has no cap.
constexpr int kMaxSheetWidth = 4096;

// Both ends of a range are included. These apply when the options name no ranges.
constexpr std::array<TCodeRange, 8> kDefaultRanges{{
    {0x0020, 0x007E}, // printable ASCII
    {0x00A0, 0x00FF}, // Latin-1 letters and signs
    {0x0400, 0x045F}, // Cyrillic
    {0x2013, 0x2014}, // en and em dash
    {0x2018, 0x2019}, // single quotes
    {0x201C, 0x201D}, // double quotes
    {0x2026, 0x2026}, // ellipsis
    {0x20AC, 0x20AC}, // euro sign
}};

// 8-bit coverage in pen coordinates: x to the right of the pen origin, y down from the
// baseline.
struct TCoverage {
    int left = 0;
    // Negative above the baseline: a bitmap whose highest row is 12 pixels up has top -12.
    int top = 0;
    int width = 0;
    int height = 0;
    // Row by row from the top without padding, width * height bytes.
    std::vector<uint8_t> alpha;

    bool Empty() const { return width == 0 || height == 0; }
    // Takes pen coordinates and answers 0 outside the box, so callers may sample shifted
    // positions, as for the shadow, without checking bounds.
    float At(int x, int y) const
    {
        x -= left;
        y -= top;
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] / 255.0f;
    }
};

// One glyph between rasterising and painting. Both coverages share the pen origin, so they can be
// sampled at the same x and y.
struct TGlyphLayers {
    uint32_t code = 0;
    int advance = 0; // px, before the outline widens it
    TCoverage fill;
    TCoverage shape;  // fill and outline together; the fill itself without an outline
};

// Bounding box of ink. It starts inside out, so the first Add sets all four sides; the max sides
// are exclusive, so maxX - minX is the width.
struct TExtent {
    int minX = INT_MAX;
    int minY = INT_MAX;
    int maxX = INT_MIN;
    int maxY = INT_MIN;
    void Add(const TCoverage& c, int dx, int dy)
    {
        // A blank coverage has left and top 0 and would otherwise pull the box to the origin.
        if (c.Empty()) return;
        minX = std::min(minX, c.left + dx);
        minY = std::min(minY, c.top + dy);
        maxX = std::max(maxX, c.left + c.width + dx);
        maxY = std::max(maxY, c.top + c.height + dy);
    }
    bool Empty() const { return minX > maxX; }
};

// TFreeType objects of one bake, released together.
struct TFreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    TFreeType() = default;
    TFreeType(const TFreeType&) = delete;
    TFreeType& operator=(const TFreeType&) = delete;
    ~TFreeType()
    {
        // The stroker and the face belong to the library, so the library must go last. The null
        // checks serve a bake that stopped halfway.
        if (stroker != nullptr) FT_Stroker_Done(stroker);
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// FreeType positions count 64ths of a pixel: 640 gives 10.
int Px(FT_Pos pos26dot6)
{
    return RoundHalfEven(static_cast<double>(pos26dot6) / 64.0);
}

// Renders a copy of the glyph (stroked first when a stroker is given) to 8-bit coverage.
TCoverage Rasterise(FT_Glyph glyph, FT_Stroker stroker)
{
    TCoverage c;
    FT_Glyph copy = nullptr;
    // Works on a copy because the caller rasterises the same glyph twice, once plain and once
    // stroked. Any failure returns empty coverage, which the caller treats like a blank glyph such
    // as a space.
    if (FT_Glyph_Copy(glyph, &copy) != 0) return c;
    // The last argument lets FreeType destroy the unstroked glyph on success; on failure the copy
    // is still ours and must be released here.
    if (stroker != nullptr && FT_Glyph_Stroke(&copy, stroker, 1) != 0) {
        FT_Done_Glyph(copy);
        return c;
    }
    if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(copy);
        return c;
    }
    // After the conversion the copy points to a bitmap glyph, which makes this cast valid.
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(copy);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
        c.left = bitmapGlyph->left;
        // FreeType measures top upwards from the baseline, hence the sign change.
        c.top = -bitmapGlyph->top;
        c.width = static_cast<int>(bitmap.width);
        c.height = static_cast<int>(bitmap.rows);
        c.alpha.resize(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
        const int pitch = bitmap.pitch;
        for (int y = 0; y < c.height; ++y) {
            // NOTE: a negative pitch means the rows are stored bottom-up.
            const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch
                                                  : bitmap.buffer + static_cast<ptrdiff_t>(c.height - 1 - y) * -pitch;
            // Scales the grey levels to 0..255. With 256 levels the values stay as they are; the
            // lower bound of 1 prevents a division by zero.
            const int grays = std::max(bitmap.num_grays - 1, 1);
            for (int x = 0; x < c.width; ++x) {
                c.alpha[static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(row[x] * 255 / grays);
            }
        }
    }
    FT_Done_Glyph(copy);
    return c;
}

// Covers both boxes and takes the stronger coverage at each pixel, not the sum: 200 and 100 give
// 200. If stroking failed, b is empty and the plain fill comes back.
TCoverage Union(const TCoverage& a, const TCoverage& b)
{
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    TCoverage u;
    u.left = std::min(a.left, b.left);
    u.top = std::min(a.top, b.top);
    u.width = std::max(a.left + a.width, b.left + b.width) - u.left;
    u.height = std::max(a.top + a.height, b.top + b.height) - u.top;
    u.alpha.resize(static_cast<size_t>(u.width) * static_cast<size_t>(u.height));
    for (int y = 0; y < u.height; ++y) {
        for (int x = 0; x < u.width; ++x) {
            const float v = std::max(a.At(u.left + x, u.top + y), b.At(u.left + x, u.top + y));
            u.alpha[static_cast<size_t>(y) * static_cast<size_t>(u.width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(RoundHalfEven(v * 255.0f));
        }
    }
    return u;
}

// Channels in 0..1 with straight alpha: colour is not multiplied by a.
struct TColour {
    float r = 0, g = 0, b = 0, a = 0;
};

// Coverage scales only the alpha, so a soft edge keeps its full colour.
TColour ToColour(const TRgba& c, float coverage)
{
    return TColour{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f * coverage};
}

// Porter-Duff "over" in straight alpha.
TColour Over(const TColour& top, const TColour& below)
{
    // For example, red at alpha 0.5 over black at 0.5 gives alpha 0.75 and red 0.5 / 0.75, about
    // 0.67. The division brings the sum back to straight alpha, so alpha 0 has to leave first.
    const float a = top.a + below.a * (1.0f - top.a);
    if (a <= 0.0f) return TColour{};
    const float wb = below.a * (1.0f - top.a);
    return TColour{(top.r * top.a + below.r * wb) / a, (top.g * top.a + below.g * wb) / a,
                  (top.b * top.a + below.b * wb) / a, a};
}

uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(std::clamp(RoundHalfEven(v * 255.0f), 0, 255));
}

// All bounds are inclusive. Later steps rely on outline and gap not being negative.
bool ValidOptions(const TBakeOptions& o)
{
    const TFontStyle& s = o.style;
    return o.pixelSize >= 4 && o.pixelSize <= 256 && o.gap >= 0 && o.gap <= 16 && s.outline >= 0 &&
           s.outline <= 16 && std::abs(s.shadowX) <= 16 && std::abs(s.shadowY) <= 16;
}

} // namespace

std::span<const TCodeRange> DefaultRanges()
{
    return kDefaultRanges;
}

// Fills rows from left to right in the given order, with the gap around and between cells. Two 10
// x 5 cells with gap 1 on a sheet 12 wide land at (1, 1) and (1, 7), giving height 13.
TPacking PackRows(const std::vector<std::pair<int, int>>& sizes, int gap, int sheetWidth)
{
    TPacking p;
    p.width = sheetWidth;
    int x = gap;
    int y = gap;
    int rowHeight = 0;
    for (const auto& [w, h] : sizes) {
        // The first cell of a row is placed even if it is too wide; without that test it would
        // open an empty row first.
        if (x > gap && x + w + gap > sheetWidth) {
            y += rowHeight + gap;
            x = gap;
            rowHeight = 0;
        }
        p.positions.emplace_back(x, y);
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    p.height = sizes.empty() ? 0 : y + rowHeight + gap;
    return p;
}

TPacking PackCompact(const std::vector<std::pair<int, int>>& sizes, int gap)
{
    int widest = 0;
    int total = gap;
    for (const auto& [w, h] : sizes) {
        widest = std::max(widest, w);
        total += w + gap;
    }
    // The narrowest try just holds the widest cell; the widest one holds all cells in a single
    // row, since more width could not save height.
    const int from = widest + 2 * gap;
    const int to = std::max(from, std::min(total, kMaxSheetWidth));
    TPacking best = PackRows(sizes, gap, from);
    // Tries each width in turn. For two 10 x 5 cells with gap 1 these are 12 to 23, and 12 x 13
    // wins: 13 x 13 has the same longer side but more area.
    for (int w = from + 1; w <= to; ++w) {
        TPacking p = PackRows(sizes, gap, w);
        // The squarest sheet first (the widest side decides what a texture must hold), then
        // the smallest.
        const int side = std::max(p.width, p.height);
        const int bestSide = std::max(best.width, best.height);
        const long long area = static_cast<long long>(p.width) * p.height;
        const long long bestArea = static_cast<long long>(best.width) * best.height;
        if (side < bestSide || (side == bestSide && area < bestArea)) best = std::move(p);
    }
    return best;
}

std::optional<TBakedFont> BakeFont(const TBakeOptions& options)
{
    if (!ValidOptions(options)) {
        LogError(kTag, "settings out of range for " + options.fontFile);
        return std::nullopt;
    }
    // Its destructor releases what was created so far, on the early returns below as well.
    TFreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        LogError(kTag, "cannot start TFreeType");
        return std::nullopt;
    }
    if (FT_New_Face(ft.library, options.fontFile.c_str(), 0, &ft.face) != 0) {
        LogError(kTag, "cannot open font " + options.fontFile);
        return std::nullopt;
    }
    // Width 0 tells FreeType to use the same size as the height.
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(options.pixelSize)) != 0) {
        LogError(kTag, "font " + options.fontFile + " has no size " + std::to_string(options.pixelSize));
        return std::nullopt;
    }
    const TFontStyle& style = options.style;
    const int o = style.outline;
    if (o > 0) {
        if (FT_Stroker_New(ft.library, &ft.stroker) != 0) {
            LogError(kTag, "cannot create the outline stroker");
            return std::nullopt;
        }
        // The radius is in 64ths of a pixel, so an outline of 2 is passed as 128.
        FT_Stroker_Set(ft.stroker, static_cast<FT_Fixed>(o) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }

    TBakedFont font;
    std::vector<TGlyphLayers> layers;
    const std::span<const TCodeRange> ranges =
        options.ranges.empty() ? DefaultRanges() : std::span<const TCodeRange>(options.ranges);
    for (const TCodeRange& range : ranges) {
        // Codes above 0xFFFF are skipped without being listed as missing.
        for (uint32_t code = range.first; code <= range.last && code <= 0xFFFF; ++code) {
            const FT_UInt index = FT_Get_Char_Index(ft.face, code);
            // Index 0 means the font has no glyph for the code. Embedded bitmaps are refused
            // because the stroker needs an outline. A missing code does not fail the bake.
            if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
                font.missing.push_back(code);
                continue;
            }
            // A copy of its own, independent of the face's glyph slot, which the next load
            // overwrites. It is released once both layers are rasterised.
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(ft.face->glyph, &glyph) != 0) {
                font.missing.push_back(code);
                continue;
            }
            TGlyphLayers g;
            g.code = code;
            g.advance = Px(ft.face->glyph->advance.x);
            g.fill = Rasterise(glyph, nullptr);
            g.shape = o > 0 ? Union(g.fill, Rasterise(glyph, ft.stroker)) : g.fill;
            FT_Done_Glyph(glyph);
            layers.push_back(std::move(g));
        }
    }
    // Ranges may overlap or come in any order; sorting puts equal codes side by side so that
    // unique can drop the repeats.
    std::sort(layers.begin(), layers.end(), [](const TGlyphLayers& a, const TGlyphLayers& b) { return a.code < b.code; });
    layers.erase(std::unique(layers.begin(), layers.end(),
                             [](const TGlyphLayers& a, const TGlyphLayers& b) { return a.code == b.code; }),
                 layers.end());

    // One line box for every glyph, since the text widget aligns glyphs at their tops: from
    // the ascender (or the highest ink) to the descender (or the lowest ink and shadow).
    const int ascender = Px(ft.face->size->metrics.ascender);
    // FreeType gives a negative descender below the baseline, so negating it yields a positive y
    // here.
    const int descender = Px(ft.face->size->metrics.descender);
    int lineTop = -ascender;
    int lineBottom = -descender;
    // The gradient spans the capital letters: from the top of "H" to the baseline.
    int capHeight = ascender;
    if (FT_Load_Char(ft.face, 'H', FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 && ft.face->glyph->metrics.horiBearingY > 0) {
        capHeight = Px(ft.face->glyph->metrics.horiBearingY);
    }
    std::vector<TExtent> extents;
    for (const TGlyphLayers& g : layers) {
        // Extents are measured in cell coordinates, where the pen stands o pixels to the right so
        // the outline has room on its left. Vertically nothing is shifted.
        TExtent e;
        e.Add(g.fill, o, 0);
        e.Add(g.shape, o, 0);
        if (style.shadowX != 0 || style.shadowY != 0) e.Add(g.shape, o + style.shadowX, style.shadowY);
        if (!e.Empty()) {
            lineTop = std::min(lineTop, e.minY);
            lineBottom = std::max(lineBottom, e.maxY);
        }
        // Blank glyphs are added too, to keep the index in step with the layers.
        extents.push_back(e);
    }
    // The gradient divides by this height.
    capHeight = std::max(capHeight, 1);
    font.lineHeight = lineBottom - lineTop;

    std::vector<std::pair<int, int>> sizes;
    std::vector<int> cellLefts;
    for (size_t i = 0; i < layers.size(); ++i) {
        // The outline widens the advance on both sides: 10 pixels with an outline of 1 become 12.
        const int advance = layers[i].advance + 2 * o;
        // The cell covers the advance and grows only where ink sticks out. With advance 12 and ink
        // from -1 to 14, cellLeft is -1 and the width 15.
        const int cellLeft = extents[i].Empty() ? 0 : std::min(0, extents[i].minX);
        const int cellRight = extents[i].Empty() ? advance : std::max(advance, extents[i].maxX);
        cellLefts.push_back(cellLeft);
        // At least one pixel wide, so a glyph without ink or advance still has a cell.
        sizes.emplace_back(std::max(cellRight - cellLeft, 1), font.lineHeight);
        TBakedGlyph baked;
        baked.code = layers[i].code;
        baked.width = sizes.back().first;
        baked.height = font.lineHeight;
        baked.wleft = cellLeft;
        // Makes wleft + width + wright equal the advance; in the example above, -1 + 15 - 2 = 12.
        // Neither margin is ever positive.
        baked.wright = advance - (cellLeft + baked.width);
        font.glyphs.push_back(baked);
    }
    const TPacking packing = PackCompact(sizes, options.gap);
    font.width = packing.width;
    font.height = packing.height;

    // Pixels without coverage carry the colour next to them, so that filtering a scaled
    // glyph never pulls in black fringes.
    const TRgba background = o > 0 ? style.outlineColour : style.top;
    font.rgba.resize(static_cast<size_t>(font.width) * static_cast<size_t>(font.height) * 4);
    for (size_t i = 0; i < font.rgba.size(); i += 4) {
        font.rgba[i] = background.r;
        font.rgba[i + 1] = background.g;
        font.rgba[i + 2] = background.b;
        font.rgba[i + 3] = 0;
    }
    const bool shadow = style.shadowX != 0 || style.shadowY != 0;
    // Painting has to wait until here, since positions depend on cell sizes and those on the line
    // height of the whole font.
    for (size_t i = 0; i < layers.size(); ++i) {
        TBakedGlyph& baked = font.glyphs[i];
        baked.left = packing.positions[i].first;
        baked.top = packing.positions[i].second;
        const TGlyphLayers& g = layers[i];
        for (int py = 0; py < baked.height; ++py) {
            const int y = lineTop + py;
            TRgba fillRgba = style.top;
            if (style.gradient) {
                // Samples at the pixel's middle. With capHeight 10, row -10 gives 0.05 and row -1
                // gives 0.95; rows above the capitals or below the baseline clamp to the pure top
                // or bottom colour.
                const float t = std::clamp((static_cast<float>(y) + 0.5f + static_cast<float>(capHeight)) /
                                               static_cast<float>(capHeight), 0.0f, 1.0f);
                auto mix = [t](uint8_t a, uint8_t b) { return ToByte((a * (1.0f - t) + b * t) / 255.0f); };
                fillRgba = TRgba{mix(style.top.r, style.bottom.r), mix(style.top.g, style.bottom.g),
                                mix(style.top.b, style.bottom.b), mix(style.top.a, style.bottom.a)};
            }
            for (int px = 0; px < baked.width; ++px) {
                // Back from cell to pen coordinates, undoing the shift used for the extents: with
                // an outline of 2 and cellLeft 0, the first column is x = -2.
                const int x = cellLefts[i] + px - o;
                TColour c;
                // Layers go from back to front: shadow, outline, fill. The shadow is the shape
                // sampled back by its offset, so it appears moved forward by it.
                if (shadow) c = ToColour(style.shadowColour, g.shape.At(x - style.shadowX, y - style.shadowY));
                // The outline is painted under the fill too, so the fill's soft edges blend into
                // the outline colour instead of letting the shadow or background through.
                if (o > 0) c = Over(ToColour(style.outlineColour, g.shape.At(x, y)), c);
                c = Over(ToColour(fillRgba, g.fill.At(x, y)), c);
                const uint8_t alpha = ToByte(c.a);
                // Leaves the background colour laid down above in place.
                if (alpha == 0) continue;
                uint8_t* p = &font.rgba[((static_cast<size_t>(baked.top) + static_cast<size_t>(py)) *
                                             static_cast<size_t>(font.width) +
                                         static_cast<size_t>(baked.left) + static_cast<size_t>(px)) * 4];
                p[0] = ToByte(c.r);
                p[1] = ToByte(c.g);
                p[2] = ToByte(c.b);
                p[3] = alpha;
            }
        }
    }
    return font;
}

// Describes the glyph cells only; the pixels are expected in the named file, and missing codes are
// not recorded.
TXmlElement FontResourceElement(const std::string& name, const std::string& file, const TBakedFont& font)
{
    TXmlElement resource = ResourceElement(name, "FontResource", file);
    resource.Set("format", "png");
    TXmlElement& symbols = resource.Add(TXmlElement{.tag = "symbols", .attributes = {}, .children = {}});
    for (const TBakedGlyph& g : font.glyphs) {
        TXmlElement s{.tag = "symbol", .attributes = {}, .children = {}};
        s.Set("scancode", std::to_string(g.code));
        // Zero offsets and margins are left out, so a reader has to take an absent attribute as 0.
        // Width and height are written for each glyph.
        if (g.left != 0) s.Set("left", std::to_string(g.left));
        if (g.top != 0) s.Set("top", std::to_string(g.top));
        s.Set("width", std::to_string(g.width)).Set("height", std::to_string(g.height));
        if (g.wleft != 0) s.Set("wleft", std::to_string(g.wleft));
        if (g.wright != 0) s.Set("wright", std::to_string(g.wright));
        symbols.children.push_back(std::move(s));
    }
    return resource;
}

} // namespace glint::assets
