/*
 * Checks the font baker on real DejaVu fonts: the glyph table, the placing of cells on the sheet,
 * spacing, colours and logged failures, then the XML list and the PNG made from a bake. The
 * fixture's tests share one plain and one styled bake, while tests that need other settings bake
 * their own. The packing tests work on bare sizes and need no font. Where the fonts are absent,
 * the tests that read a bake are skipped.
 */
#include "tools/fontbake/font_baker.h"

#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "support/log_capture.h"
#include "tools/fontbake/png_writer.h"
#include "tools/fontbake/resource_list.h"

namespace glint::assets {
namespace {

const std::string kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Built from kFontDir during static initialisation, which runs in order of definition within a
// file, so kFontDir must stay above.
const std::string kSans = kFontDir + "DejaVuSans.ttf";
const std::string kMono = kFontDir + "DejaVuSansMono.ttf";

bool FontsPresent()
{
    return std::filesystem::exists(kSans) && std::filesystem::exists(kMono);
}

// Turns on gradient, outline and shadow together. The line height test counts on the outline of 2,
// which adds 2 rows above and 2 below.
TFontStyle Styled()
{
    TFontStyle s;
    s.gradient = true;
    s.top = TRgba{255, 240, 160, 255};
    s.bottom = TRgba{240, 150, 20, 255};
    s.outline = 2;
    s.outlineColour = TRgba{90, 40, 0, 255};
    s.shadowX = 2;
    s.shadowY = 2;
    s.shadowColour = TRgba{0, 0, 0, 128};
    return s;
}

uint8_t AlphaAt(const TBakedFont& f, int x, int y)
{
    // Rows follow each other without padding, four bytes a pixel with alpha last. On a sheet 100
    // wide, pixel (3, 2) has its alpha at (2 * 100 + 3) * 4 + 3 = 815. The caller must keep x and
    // y inside the sheet.
    return f.rgba[(static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)) * 4 + 3];
}

// Searches linearly and returns a pointer into the font's own glyph list, valid only while that
// list lives unchanged, or null when the code was not baked.
const TBakedGlyph* Find(const TBakedFont& f, uint32_t code)
{
    const auto it = std::find_if(f.glyphs.begin(), f.glyphs.end(), [code](const TBakedGlyph& g) { return g.code == code; });
    return it == f.glyphs.end() ? nullptr : &*it;
}

// One plain and one styled bake of the same font, shared by the suite: baking is the slow
// part and every test only reads the result.
class FontBakerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Leaves both bakes empty; SetUp tests the same condition, so no test body gets to
        // dereference them.
        if (!FontsPresent()) return;
        s_plain = BakeFont(TBakeOptions{.fontFile = kSans, .pixelSize = 13, .style = {}, .gap = 1, .ranges = {}});
        s_styled = BakeFont(TBakeOptions{.fontFile = kSans, .pixelSize = 13, .style = Styled(), .gap = 2, .ranges = {}});
    }
    static void TearDownTestSuite()
    {
        s_plain.reset();
        s_styled.reset();
    }
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, which is why the
        // bodies use the two bakes without checking them.
        if (!FontsPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ASSERT_TRUE(s_plain.has_value());
        ASSERT_TRUE(s_styled.has_value());
    }
    static std::vector<const TBakedFont*> Both() { return {&*s_plain, &*s_styled}; }

    static std::optional<TBakedFont> s_plain;
    static std::optional<TBakedFont> s_styled;
};

std::optional<TBakedFont> FontBakerTest::s_plain;
std::optional<TBakedFont> FontBakerTest::s_styled;

TEST_F(FontBakerTest, GlyphTableCoversEveryRangeInCodeOrder)
{
    // The shared bakes name no ranges, and this test expects that to mean DefaultRanges(). Both
    // ends of a range are included, and comparing whole vectors also catches a wrong order or a
    // code listed twice.
    std::vector<uint32_t> expected;
    for (const TCodeRange& r : DefaultRanges()) {
        for (uint32_t c = r.first; c <= r.last; ++c) expected.push_back(c);
    }
    for (const TBakedFont* f : Both()) {
        std::vector<uint32_t> codes;
        for (const TBakedGlyph& g : f->glyphs) codes.push_back(g.code);
        EXPECT_EQ(codes, expected);
        EXPECT_TRUE(f->missing.empty());
    }
    // Both sides of the comparison above depend on the default ranges, so a range dropped from
    // them would go unnoticed there. These fixed codes catch that.
    EXPECT_EQ(expected.front(), 0x20u);
    EXPECT_NE(std::find(expected.begin(), expected.end(), 0x0416u), expected.end()); // Ж
    EXPECT_NE(std::find(expected.begin(), expected.end(), 0x20ACu), expected.end()); // €
}

TEST_F(FontBakerTest, RectanglesLieInsideTheSheetApartByTheGap)
{
    // The gaps must match those given to the two bakes in SetUpTestSuite.
    const std::vector<std::pair<const TBakedFont*, int>> cases{{&*s_plain, 1}, {&*s_styled, 2}};
    for (const auto& [f, gap] : cases) {
        for (size_t i = 0; i < f->glyphs.size(); ++i) {
            const TBakedGlyph& a = f->glyphs[i];
            EXPECT_GE(a.left, gap);
            EXPECT_GE(a.top, gap);
            EXPECT_LE(a.left + a.width + gap, f->width) << a.code;
            EXPECT_LE(a.top + a.height + gap, f->height) << a.code;
            for (size_t j = i + 1; j < f->glyphs.size(); ++j) {
                const TBakedGlyph& b = f->glyphs[j];
                // Two cells are apart when, on at least one axis, one ends a full gap before the
                // other starts. With gap 2, a cell at left 2 and 9 wide lets a neighbour in the
                // same row start at 13 or later.
                const bool apart = a.left + a.width + gap <= b.left || b.left + b.width + gap <= a.left ||
                                   a.top + a.height + gap <= b.top || b.top + b.height + gap <= a.top;
                EXPECT_TRUE(apart) << a.code << " and " << b.code;
            }
        }
    }
}

TEST_F(FontBakerTest, InkStaysInsideTheGlyphRectangles)
{
    for (const TBakedFont* f : Both()) {
        // One flag per pixel, set for those that some glyph rectangle covers; ink on an unset one
        // would belong to no glyph.
        std::vector<bool> inside(static_cast<size_t>(f->width) * static_cast<size_t>(f->height), false);
        for (const TBakedGlyph& g : f->glyphs) {
            for (int y = g.top; y < g.top + g.height; ++y) {
                for (int x = g.left; x < g.left + g.width; ++x) inside[static_cast<size_t>(y) * static_cast<size_t>(f->width) + static_cast<size_t>(x)] = true;
            }
        }
        // Counting gives one failure message per sheet instead of one for each stray pixel.
        int stray = 0;
        for (int y = 0; y < f->height; ++y) {
            for (int x = 0; x < f->width; ++x) {
                if (AlphaAt(*f, x, y) != 0 && !inside[static_cast<size_t>(y) * static_cast<size_t>(f->width) + static_cast<size_t>(x)]) ++stray;
            }
        }
        EXPECT_EQ(stray, 0);
    }
}

TEST_F(FontBakerTest, EveryGlyphHasTheLineHeight)
{
    for (const TBakedFont* f : Both()) {
        EXPECT_GE(f->lineHeight, 13);
        for (const TBakedGlyph& g : f->glyphs) EXPECT_EQ(g.height, f->lineHeight) << g.code;
    }
    // The outline and the shadow make the styled line taller.
    EXPECT_GE(s_styled->lineHeight, s_plain->lineHeight + 4);
}

TEST_F(FontBakerTest, SpacesAreEmptyCellsOfTheirAdvance)
{
    for (const TBakedFont* f : Both()) {
        for (const uint32_t code : {0x20u, 0xA0u}) {
            const TBakedGlyph* g = Find(*f, code);
            ASSERT_NE(g, nullptr);
            // With both side spacings zero, the cell's width alone is the advance; the advance
            // test below relies on this when it takes the space as its measure.
            EXPECT_EQ(g->wleft, 0);
            EXPECT_EQ(g->wright, 0);
            EXPECT_GT(g->width, 0);
            for (int y = g->top; y < g->top + g->height; ++y) {
                for (int x = g->left; x < g->left + g->width; ++x) ASSERT_EQ(AlphaAt(*f, x, y), 0);
            }
        }
    }
    // The counterpart to the empty cells: a sheet without any ink would pass the checks above, so
    // a letter must show some clearly opaque pixels.
    const TBakedGlyph* a = Find(*s_plain, 'A');
    ASSERT_NE(a, nullptr);
    int ink = 0;
    for (int y = a->top; y < a->top + a->height; ++y) {
        for (int x = a->left; x < a->left + a->width; ++x) ink += AlphaAt(*s_plain, x, y) > 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 10);
}

// In a monospaced font every advance is the same, which checks the spacing rule against the
// font itself: wleft + width + wright is the advance, grown by twice the outline.
TEST(FontBakerAdvanceTest, SpacingAddsUpToTheAdvance)
{
    if (!FontsPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct Case {
        int size;
        int outline;
        int shadow;
    };
    // The order matters: the plain case of size 16 must come before the outlined ones, which are
    // compared with the advance it stores. The last case also has a shadow of 3, yet its advance
    // may grow only by 2 * 1 for the outline, so a shadow must not widen the spacing.
    const Case cases[] = {{12, 0, 0}, {16, 0, 0}, {16, 2, 0}, {16, 1, 3}};
    int plainAdvance16 = 0;
    for (const Case& c : cases) {
        TFontStyle style;
        style.outline = c.outline;
        style.shadowX = style.shadowY = c.shadow;
        const auto f = BakeFont(TBakeOptions{.fontFile = kMono, .pixelSize = c.size, .style = style, .gap = 1,
                                            .ranges = {{0x20, 0x7E}, {0x0400, 0x045F}}});
        ASSERT_TRUE(f.has_value());
        const TBakedGlyph* space = Find(*f, 0x20);
        ASSERT_NE(space, nullptr);
        const int advance = space->width;
        // The set collapses to a single value when all glyphs agree, so one comparison with the
        // space's advance covers the whole font.
        std::set<int> sums;
        for (const TBakedGlyph& g : f->glyphs) sums.insert(g.wleft + g.width + g.wright);
        EXPECT_EQ(sums, std::set<int>{advance}) << "size " << c.size << " outline " << c.outline;
        if (c.size == 16 && c.outline == 0) plainAdvance16 = advance;
        if (c.size == 16 && c.outline > 0) {
            EXPECT_EQ(advance, plainAdvance16 + 2 * c.outline);
        }
    }
}

TEST_F(FontBakerTest, GradientRunsFromTheTopColourToTheBottomColour)
{
    TFontStyle style;
    style.gradient = true;
    style.top = TRgba{255, 0, 0, 255};
    style.bottom = TRgba{0, 0, 255, 255};
    const auto f = BakeFont(TBakeOptions{.fontFile = kSans, .pixelSize = 24, .style = style, .gap = 1, .ranges = {{'I', 'I'}}});
    ASSERT_TRUE(f.has_value());
    const TBakedGlyph& g = f->glyphs.at(0);
    int firstInk = -1;
    int lastInk = -1;
    // The test relies on the middle column of the cell crossing the letter's vertical stem, which
    // gives one unbroken run of ink from top to bottom.
    const int x = g.left + g.width / 2;
    for (int y = g.top; y < g.top + g.height; ++y) {
        // Only fully opaque pixels count, so that the soft edges of the letter do not pass for its
        // first or last row.
        if (AlphaAt(*f, x, y) == 255) {
            if (firstInk < 0) firstInk = y;
            lastInk = y;
        }
    }
    // Also fails when no opaque pixel was found, as both are then -1; going on would index in
    // front of the pixel data.
    ASSERT_GT(lastInk, firstInk);
    auto px = [&](int y) { return &f->rgba[(static_cast<size_t>(y) * static_cast<size_t>(f->width) + static_cast<size_t>(x)) * 4]; };
    // The margin of 55 out of 255 leaves room for ink that starts or ends a little inside the
    // gradient's span.
    EXPECT_GT(px(firstInk)[0], 200);
    EXPECT_LT(px(firstInk)[2], 55);
    EXPECT_LT(px(lastInk)[0], 55);
    EXPECT_GT(px(lastInk)[2], 200);
}

TEST(FontBakerFailureTest, ReportsWhatItCannotBake)
{
    struct Case {
        std::string file;
        int size;
        int outline;
        std::string expected;
    };
    // Each range case pairs one extreme value with an ordinary one, so a failure points at either
    // the size or the outline.
    const Case cases[] = {
        {"/nonexistent/NoSuchFont.ttf", 16, 0, "cannot open font /nonexistent/NoSuchFont.ttf"},
        {kSans, 2, 0, "settings out of range"},
        {kSans, 16, 40, "settings out of range"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, made before the bake, so that a line logged by an earlier
        // case cannot satisfy this one.
        test::TLogCapture log;
        TFontStyle style;
        style.outline = c.outline;
        EXPECT_FALSE(BakeFont(TBakeOptions{.fontFile = c.file, .pixelSize = c.size, .style = style, .gap = 1, .ranges = {}}));
        EXPECT_TRUE(log.Contains("[fontbake]")) << c.expected;
        EXPECT_TRUE(log.Contains(c.expected)) << c.expected;
    }
}

TEST(GlyphPackingTest, RowsWrapAtTheSheetWidth)
{
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        int gap;
        int width;
        std::vector<std::pair<int, int>> positions;
        int height;
    };
    // In the first case the second cell starts at 1 + 4 + 1 = 6 and ends with its gap at 11, which
    // just fits. The third wraps to y = 1 + 5 + 1 = 7, and the height is 7 + 5 + 1 = 13. The
    // fourth case shows that the tallest cell sets the row's height: the next row starts at 6, not
    // 2. With no cells the height is 0, without even the gaps.
    const Case cases[] = {
        {{{4, 5}, {4, 5}, {4, 5}}, 1, 11, {{1, 1}, {6, 1}, {1, 7}}, 13},
        {{{4, 5}, {4, 5}}, 2, 16, {{2, 2}, {8, 2}}, 9},
        {{{10, 3}}, 1, 5, {{1, 1}}, 5}, // wider than the sheet: alone on its row
        {{{3, 2}, {3, 6}, {3, 2}}, 0, 6, {{0, 0}, {3, 0}, {0, 6}}, 8},
        {{}, 1, 10, {}, 0},
    };
    for (const Case& c : cases) {
        const TPacking p = PackRows(c.sizes, c.gap, c.width);
        EXPECT_EQ(p.positions, c.positions);
        EXPECT_EQ(p.height, c.height);
    }
}

TEST(GlyphPackingTest, CompactPackingIsSquareish)
{
    const std::vector<std::pair<int, int>> sizes(100, {9, 19});
    const TPacking p = PackCompact(sizes, 1);
    // With its gap a cell takes 10 by 20 pixels, so the tolerance is one row of cells. Fifteen
    // across, for example, make a sheet 151 wide and, in 7 rows, 141 high.
    EXPECT_LE(std::max(p.width, p.height) - std::min(p.width, p.height), 20);
    EXPECT_EQ(p.positions.size(), sizes.size());
    for (size_t i = 0; i < p.positions.size(); ++i) {
        EXPECT_LE(p.positions[i].first + sizes[i].first + 1, p.width);
        EXPECT_LE(p.positions[i].second + sizes[i].second + 1, p.height);
    }
}

TEST_F(FontBakerTest, ResourceListDescribesEveryGlyph)
{
    const std::string xml = ResourceListXml({FontResourceElement("font_small", "data\\fonts\\small.png", *s_styled)});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node content = doc.child("resources").child("content");
    ASSERT_TRUE(content);
    // pugixml drops text made only of white space by default, so indentation does not count as a
    // child here.
    EXPECT_EQ(std::distance(content.begin(), content.end()), 1);
    const pugi::xml_node r = content.child("resource");
    EXPECT_STREQ(r.attribute("name").value(), "font_small");
    EXPECT_STREQ(r.attribute("type").value(), "FontResource");
    EXPECT_STREQ(r.attribute("file").value(), "data\\fonts\\small.png");
    EXPECT_STREQ(r.attribute("format").value(), "png");

    std::map<uint32_t, TBakedGlyph> read;
    for (const pugi::xml_node s : r.child("symbols").children("symbol")) {
        for (const char* name : {"left", "top", "wleft", "wright"}) {
            const pugi::xml_attribute a = s.attribute(name);
            if (a) {
                EXPECT_NE(a.as_int(), 0) << "a zero " << name << " is left out";
            }
        }
        EXPECT_TRUE(s.attribute("width"));
        EXPECT_TRUE(s.attribute("height"));
        TBakedGlyph g;
        g.code = s.attribute("scancode").as_uint();
        // as_int() gives 0 for a missing attribute, so a zero that was left out reads back as the
        // right value.
        g.left = s.attribute("left").as_int();
        g.top = s.attribute("top").as_int();
        g.width = s.attribute("width").as_int();
        g.height = s.attribute("height").as_int();
        g.wleft = s.attribute("wleft").as_int();
        g.wright = s.attribute("wright").as_int();
        // emplace refuses a key that is already present, which exposes a repeated scancode.
        EXPECT_TRUE(read.emplace(g.code, g).second) << "scancode " << g.code << " twice";
    }
    // Equal counts of distinct codes, together with the lookup of each baked glyph below, rule out
    // both missing and extra symbols.
    ASSERT_EQ(read.size(), s_styled->glyphs.size());
    for (const TBakedGlyph& g : s_styled->glyphs) {
        const TBakedGlyph& r2 = read.at(g.code);
        EXPECT_EQ(std::tie(r2.left, r2.top, r2.width, r2.height, r2.wleft, r2.wright),
                  std::tie(g.left, g.top, g.width, g.height, g.wleft, g.wright));
    }
    EXPECT_EQ(read.at(1046).code, 1046u); // Ж keyed by its decimal UTF-16 code
}

TEST_F(FontBakerTest, SheetEncodesAsRgbaPngThatDecodesToTheSamePixels)
{
    const auto bytes = EncodePngRgba(s_styled->width, s_styled->height, s_styled->rgba);
    ASSERT_TRUE(bytes.has_value());
    // Encoding the same sheet again must give the same bytes, so the output may not depend on
    // anything but the pixels and the size.
    EXPECT_EQ(EncodePngRgba(s_styled->width, s_styled->height, s_styled->rgba), bytes);

    // libpng wants the structure zeroed and its version set before the read begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()), 0);
    // At this point format describes the file itself. These checks must come before the assignment
    // below, which replaces it with the layout wanted for the output.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, static_cast<png_uint_32>(PNG_FORMAT_FLAG_ALPHA));
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    EXPECT_EQ(static_cast<int>(image.width), s_styled->width);
    EXPECT_EQ(static_cast<int>(image.height), s_styled->height);
    image.format = PNG_FORMAT_RGBA;
    // The size macro works from the format, so the buffer can be sized only after that is set.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, the same layout as the baked sheet, so the two
    // buffers compare directly.
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(pixels, s_styled->rgba);

    // Two by two RGBA pixels need 16 bytes; a buffer one byte short must be refused.
    EXPECT_FALSE(EncodePngRgba(2, 2, std::vector<uint8_t>(15)).has_value());
}

} // namespace
} // namespace glint::assets
