/*
 * Tests bitmap fonts read from XML, and substitute fonts that look a glyph up in several named
 * fonts. The fixture writes two small pictures into a fake owner, builds fonts from XML and
 * registers them by name, which is how a substitute finds them. The plain font tests cover glyph
 * lookup, line height, duplicate keys and extreme coordinates. The substitute tests add state: the
 * names are resolved when the owner is set, and the font asked last decides which picture is
 * reported.
 */
#include "engine/core/resources/font_resource.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/surface/surface.h"
#include "fake_owner.h"
#include "image_writer.h"

namespace glint {
namespace {

// The 32-bit limits at which the glyph coordinates below are expected to stop.
constexpr int kMax = std::numeric_limits<int32_t>::max();
constexpr int kMin = std::numeric_limits<int32_t>::min();

// Glyphs A, B, C of heights 12, 16 and 14 on a 24 x 16 picture.
constexpr const char* kLatin = R"(<resource name="latin" type="FontResource" file="latin.png" format="png">
  <symbols>
    <symbol scancode="65" width="8" height="12" wleft="1" wright="-1"/>
    <symbol scancode="66" left="8" width="8" height="16"/>
    <symbol scancode="67" left="16" width="8" height="14"/>
  </symbols>
</resource>)";

// Glyphs Zhe (U+0416) and ef (U+0444) on a 20 x 24 picture.
constexpr const char* kCyrillic = R"(<resource name="cyrillic" type="FontResource" file="cyr.png" format="png">
  <symbols>
    <symbol scancode="1046" width="10" height="20"/>
    <symbol scancode="1092" left="10" width="10" height="24"/>
  </symbols>
</resource>)";

// The pictures must be on disk before a font gets its owner, since that is when a font not on
// demand loads.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_owner->WriteFile("latin.png", test::EncodePng(test::Png(24, 16, test::PngLayout::Rgba)));
        m_owner->WriteFile("cyr.png", test::EncodePng(test::Png(20, 24, test::PngLayout::Rgba)));
    }

    Ref<IFontResource> Font(std::string_view xml)
    {
        Ref<IFontResource> font = test::OwnedResource<IFontResource>(*m_owner, xml);
        // Registered only after loading, so that later resources can find the font by name through
        // the owner.
        if (font) m_owner->AddResource(font);
        return font;
    }

    Ref<test::FakeOwner> m_owner = Create<test::FakeOwner>();
};

TEST_F(FontTest, GlyphOfTheFirstCharacter)
{
    Ref<IFontResource> latin = Font(kLatin);
    ASSERT_TRUE(latin);
    const struct {
        std::u16string text;
        int code; // 0: no glyph
    } cases[] = {{u"", 0}, {u"A", 65}, {u"AB", 65}, {u"BA", 66}, {u"\u0416", 0}, {u"a", 0}};
    // The first character alone decides: "AB" gives 65 and "BA" 66. Lower-case "a" finds nothing,
    // so glyph lookup, unlike lookup of resource names, does not fold case.
    for (const auto& c : cases) {
        Ref<ISymbol> symbol = latin->GetSymbol(c.text);
        EXPECT_EQ(symbol ? symbol->GetCharCode() : 0, c.code) << c.text.size();
    }
    Ref<ISymbol> a = latin->GetSymbol(u"A");
    EXPECT_EQ(a->GetRect(), (TRect{0, 0, 8, 12}));
    EXPECT_EQ(a->GetLeftSpacing(), 1);
    EXPECT_EQ(a->GetRightSpacing(), -1);
    // Left 16 plus width 8 gives the right edge 24; the missing top counts as 0, so height 14 is
    // the bottom edge.
    EXPECT_EQ(latin->GetSymbol(u"C")->GetRect(), (TRect{16, 0, 24, 14}));
    EXPECT_EQ(latin->GetWidth(), 24); // the picture loaded with the glyphs
}

TEST_F(FontTest, LineHeightIsTheTallestGlyph)
{
    const struct {
        const char* symbols;
        int lineHeight;
    } cases[] = {
        {R"(<symbols><symbol scancode="1" height="12"/><symbol scancode="2" height="16"/>
            <symbol scancode="3" height="14"/></symbols>)", 16},
        {"", 0},
        {"<symbols/>", 0},
        {R"(<symbols><symbol scancode="1" top="5" height="-9"/></symbols>)", 0},
        // Only the first "symbols" child counts.
        {R"(<symbols><symbol scancode="1" height="7"/></symbols><symbols><symbol scancode="2" height="30"/></symbols>)",
         7},
    };
    for (const auto& c : cases) {
        // No picture file is named: line height comes from the glyph list alone.
        Ref<IFontResource> font = test::OwnedResource<IFontResource>(
            *m_owner, std::string(R"(<resource name="f" type="FontResource">)") + c.symbols + "</resource>");
        ASSERT_TRUE(font);
        // A negative height does not pull the result below 0, the value for a font without glyphs.
        EXPECT_EQ(font->GetLineHeight(), c.lineHeight) << c.symbols;
    }
}

TEST_F(FontTest, GlyphKeysAreTheScancodeTexts)
{
    Ref<IResource> resource = test::MakeResource(R"(<resource name="f" type="FontResource"><symbols>
        <symbol scancode="65" width="3" height="4"/>
        <symbol scancode="65" width="9" height="9"/>
        <symbol scancode="wide" left="1" width="5" height="6"/>
      </symbols></resource>)");
    // The concrete class is needed to reach the glyph collection, where keys can be checked
    // directly.
    auto* font = dynamic_cast<TFontResource*>(resource.Get());
    ASSERT_TRUE(font);
    // A second glyph for a code is refused: the first stays.
    EXPECT_EQ(font->GetSymbols()->GetCount(), 2);
    // Width 3 belongs to the first element for 65; the refused one has 9.
    EXPECT_EQ(font->GetSymbol(u"A")->GetWidth(), 3);
    // A scancode that is no number is still a key, but the rest of its element is not read.
    Ref<ISymbol> wide = font->GetSymbols()->GetSymbol(TVariant("wide"));
    ASSERT_TRUE(wide);
    // Its left, width and height were given in the XML, yet the rectangle stays empty.
    EXPECT_EQ(wide->GetRect(), TRect{});
    EXPECT_EQ(wide->GetCharCode(), 0);
}

TEST_F(FontTest, AbsurdRectanglesAreKeptWithoutOverflow)
{
    Ref<IFontResource> font = test::OwnedResource<IFontResource>(*m_owner, R"(
      <resource name="f" type="FontResource" file="latin.png" format="png"><symbols>
        <symbol scancode="1" left="2147483600" top="-2147483648" width="1000" height="-1000"/>
        <symbol scancode="2" left="-5" top="-7" width="-20" height="2147483647"/>
        <symbol scancode="3" left="100" top="100" width="50" height="50"/>
      </symbols></resource>)");
    ASSERT_TRUE(font);
    const struct {
        char16_t code;
        TRect rect;
        int width;
        int height;
    } cases[] = {
        {u'\x01', {2147483600, kMin, kMax, kMin}, kMax - 2147483600, 0},
        {u'\x02', {-5, -7, -25, kMax - 7}, -20, kMax},
        {u'\x03', {100, 100, 150, 150}, 50, 50}, // beyond the 24 x 16 picture
    };
    // In the first row 2147483600 + 1000 passes the 32-bit limit, so the right edge stops at kMax
    // and the width shrinks to 47; the bottom edge likewise stops at kMin, which leaves height 0.
    // The second row fits exactly: -7 + 2147483647 is kMax - 7, and the height comes back whole.
    // Its width stays negative, so edges are not swapped into order.
    for (const auto& c : cases) {
        Ref<ISymbol> symbol = font->GetSymbol(std::u16string(1, c.code));
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->GetRect(), c.rect) << int(c.code);
        EXPECT_EQ(symbol->GetWidth(), c.width) << int(c.code);
        EXPECT_EQ(symbol->GetHeight(), c.height) << int(c.code);
    }
    // The second glyph is the tallest, at the full 32-bit maximum.
    EXPECT_EQ(font->GetLineHeight(), kMax);
    EXPECT_EQ(font->GetWidth(), 24); // the picture loads as usual

    Ref<ISymbol> symbol = font->GetSymbol(u"\x03");
    symbol->SetRect(TRect{kMin, kMin, kMax, kMax});
    // The true extent, kMax - kMin, is 4294967295 and does not fit an int, so the getters must
    // clamp it instead of wrapping to -1.
    EXPECT_EQ(symbol->GetWidth(), kMax);
    EXPECT_EQ(symbol->GetHeight(), kMax);
}

class SubstituteFontTest : public FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // Both fonts have to be registered before the substitute is made, because it looks its
        // names up when it gets its owner.
        m_latin = Font(kLatin);
        m_cyrillic = Font(kCyrillic);
        m_owner->AddResource(test::MakeResource(R"(<resource name="boom" type="SoundResource" file="b.wav"/>)"));
        // The list mixes blanks, an empty entry, an unloaded name, a resource of another kind and
        // a name in other case. Only " latin" and "CYRILLIC" should resolve, in that order.
        m_substitute = test::OwnedResource<IFontResource>(
            *m_owner,
            R"(<resource name="text" type="FontSubstituteResource" fonts=" latin, missing ,,boom,  CYRILLIC "/>)");
        ASSERT_TRUE(m_substitute);
    }

    Ref<IFontResource> m_latin;
    Ref<IFontResource> m_cyrillic;
    Ref<IFontResource> m_substitute;
};

TEST_F(SubstituteFontTest, ResolvesOnlyLoadedFonts)
{
    auto* substitute = dynamic_cast<TFontSubstituteResource*>(m_substitute.Get());
    EXPECT_EQ(substitute->GetFontCount(), 2); // "missing" is not loaded, "boom" is no font
    // The tallest glyph over both fonts: 16 in latin, 24 in cyrillic.
    EXPECT_EQ(m_substitute->GetLineHeight(), 24);
    // No glyph asked for yet: no current font.
    EXPECT_EQ(m_substitute->GetWidth(), 0);
    EXPECT_FALSE(m_substitute->GetSurface());

    // A font loaded after the substitute got its owner is not picked up.
    m_owner->WriteFile("late.png", test::EncodePng(test::Png(2, 2, test::PngLayout::Rgb)));
    // This supplies the name "missing" and a glyph for U+20AC (8364). Had the substitute looked
    // again, the glyph would be found and the line height would rise to 40.
    Font(R"(<resource name="missing" type="FontResource" file="late.png" format="png">
              <symbols><symbol scancode="8364" height="40"/></symbols></resource>)");
    EXPECT_FALSE(m_substitute->GetSymbol(u"\u20AC"));
    EXPECT_EQ(m_substitute->GetLineHeight(), 24);
}

TEST_F(SubstituteFontTest, PictureFollowsTheAnsweringFont)
{
    // The steps run on one substitute and depend on their order, as each starts with the current
    // font that the one before left. The raw pointers are kept alive by the fixture's Refs.
    const struct {
        std::u16string text;
        IFontResource* answering; // nullptr: no glyph
        IFontResource* current;
    } steps[] = {
        {u"\u0416", m_cyrillic.Get(), m_cyrillic.Get()},
        {u"AB", m_latin.Get(), m_latin.Get()},
        {u"\u0444", m_cyrillic.Get(), m_cyrillic.Get()},
        {u"B", m_latin.Get(), m_latin.Get()},
        {u"\u20AC", nullptr, m_cyrillic.Get()}, // every font asked: the last one stays current
        {u"", nullptr, m_cyrillic.Get()},
    };
    for (const auto& step : steps) {
        Ref<ISymbol> symbol = m_substitute->GetSymbol(step.text);
        if (step.answering) {
            // The very same glyph object is expected, not a copy with equal values.
            EXPECT_EQ(symbol, step.answering->GetSymbol(step.text));
        } else {
            EXPECT_FALSE(symbol);
        }
        // After the miss on U+20AC this expects cyrillic although latin answered the step before,
        // because the search ended at the last font in the list.
        EXPECT_EQ(m_substitute->GetSurface(), step.current->GetSurface());
        EXPECT_EQ(m_substitute->GetWidth(), step.current->GetWidth());
        EXPECT_EQ(m_substitute->GetHeight(), step.current->GetHeight());
    }
}

TEST_F(SubstituteFontTest, DetachForgetsTheFonts)
{
    // Asking for a glyph first gives the substitute a current font, so the checks after Detach
    // show that it is dropped along with the list.
    ASSERT_TRUE(m_substitute->GetSymbol(u"A"));
    m_substitute->Detach();
    EXPECT_FALSE(m_substitute->GetSymbol(u"A"));
    EXPECT_FALSE(m_substitute->GetSurface());
    EXPECT_EQ(m_substitute->GetLineHeight(), 0);
    // A new owner resolves the names again.
    m_substitute->SetOwner(m_owner.Get());
    // The fonts are still registered with the owner, which is why the same names resolve a second
    // time.
    EXPECT_TRUE(m_substitute->GetSymbol(u"A"));
}

} // namespace
} // namespace glint
