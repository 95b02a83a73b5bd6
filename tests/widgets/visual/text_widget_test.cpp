// The text widget: single-line and wrapped layouts as tables (widths, long words, spaces, line
// feeds, alignment, spacing, fixed widths, characters the font lacks), measuring, character
// rectangles, substitute fonts, language macros, what it draws and what it reports.
#include <gtest/gtest.h>

#include "engine/foundation/utf.h"
#include "engine/services/language.h"
#include "visual_fixture.h"
#include "widgets/visual/text_widget.h"

namespace glint::test {
namespace {

// The layout as text: each shown glyph as its character (a space as "_") and its corner.
std::string Layout(const TTextWidget& widget)
{
    std::string out;
    for (const TSymbolInfo& info : widget.GetSymbolInfos()) {
        if (!info.visible) continue;
        if (!out.empty()) out += ' ';
        std::string character;
        AppendCodePointUtf8(character, info.character == u' ' ? U'_' : char32_t(info.character));
        out += character + std::to_string(info.rect.left) + "," + std::to_string(info.rect.top);
    }
    return out;
}

struct TLayoutCase {
    const char* attributes;
    const char* text;
    const char* layout;
};

class TextWidgetTest : public VisualTest {
protected:
    TextWidgetTest()
    {
        // 10 x 12 cells: capitals, small letters, digits and the space.
        AddCellFont(Engine(), "font", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij0123456789 ", 10, 12);
    }

    TTextWidget& Text(std::string_view attributes, std::string_view text)
    {
        Ref<TTextWidget> widget = LoadWidget<TTextWidget>(R"(<widget type="text_widget" visible="yes" )" +
                                                          std::string(attributes) + "/>");
        EXPECT_TRUE(widget);
        widget->SetText(Utf8ToUtf16(text));
        widget->SetName("text" + std::to_string(++m_made));
        Add(widget);
        return *widget;
    }

    void ExpectLayouts(const std::vector<TLayoutCase>& cases)
    {
        for (const TLayoutCase& c : cases) {
            TTextWidget& widget = Text(std::string(R"(resourcename="font" )") + c.attributes, c.text);
            EXPECT_EQ(Layout(widget), c.layout) << c.attributes << " \"" << c.text << "\"";
        }
    }

private:
    int m_made = 0;
};

TEST_F(TextWidgetTest, SingleLineLayouts)
{
    ExpectLayouts({
        // What does not fit is cut, with everything after it.
        {R"(width="35" height="20")", "ABCDE", "A0,0 B10,0 C20,0"},
        {R"(width="35" height="20" textalign="right")", "ABCDE", "A5,0 B15,0 C25,0"},
        {R"(width="35" height="20" textalign="center")", "AB", "A7,0 B17,0"},
        {R"(width="35" height="20" textalign="Center")", "AB", "A0,0 B10,0"}, // names compare exactly
        {R"(width="40" height="30" textvertalign="middle")", "AB", "A0,9 B10,9"},
        {R"(width="40" height="30" textvertalign="bottom")", "AB", "A0,18 B10,18"},
        {R"(width="40" height="30")", "A B", "A0,0 _10,0 B20,0"},
        // A line feed takes no room on one line; nor does a character the font lacks.
        {R"(width="40" height="30")", "A\nB\xD0\x96" "C", "A0,0 B10,0 C20,0"},
        // Fixed cells of 14: each glyph centred in its cell.
        {R"(width="40" height="30" usefixedwidth="yes" fixedwidth="14")", "ABC", "A2,0 B16,0"},
        {R"(width="40" height="30" usefixedwidth="yes" fixedwidth="0")", "ABCD", "A0,0 B10,0 C20,0 D30,0"},
    });
}

TEST_F(TextWidgetTest, MultiLineLayouts)
{
    ExpectLayouts({
        // Three words in a box two words wide: the line breaks at the space before the third,
        // which is not drawn.
        {R"(multiline="yes" width="50" height="60")", "AB CD EF", "A0,0 B10,0 _20,0 C30,0 D40,0 E0,12 F10,12"},
        {R"(multiline="yes" width="55" height="60")", "AB CD EF", "A0,0 B10,0 _20,0 C30,0 D40,0 E0,12 F10,12"},
        // A word longer than the box breaks inside it; a box narrower than a glyph holds one.
        {R"(multiline="yes" width="35" height="60")", "ABCDEFG", "A0,0 B10,0 C20,0 D0,12 E10,12 F20,12 G0,24"},
        {R"(multiline="yes" width="5" height="60")", "ABC", "A0,0 B0,12 C0,24"},
        // A line feed ends a short line.
        {R"(multiline="yes" width="100" height="60")", "AB\nC", "A0,0 B10,0 C0,12"},
        {R"(multiline="yes" width="100" height="60")", "A\n\nB", "A0,0 B0,24"},
        // Lines that would start below the box are hidden.
        {R"(multiline="yes" width="100" height="20")", "A\nB\nC", "A0,0 B0,12"},
        {R"(multiline="yes" width="100" height="24")", "A\nB\nC", "A0,0 B0,12 C0,24"},
        // Each line aligned on its own.
        {R"(multiline="yes" width="50" height="60" textalign="center")", "AB CD EF", "A0,0 B10,0 _20,0 C30,0 D40,0 E15,12 F25,12"},
        {R"(multiline="yes" width="50" height="60" textalign="right")", "AB CD EF", "A0,0 B10,0 _20,0 C30,0 D40,0 E30,12 F40,12"},
        // The block of lines as a whole: two lines of 12 with the line step of 12.
        {R"(multiline="yes" width="50" height="60" textvertalign="middle")", "AB CD EF", "A0,18 B10,18 _20,18 C30,18 D40,18 E0,30 F10,30"},
        {R"(multiline="yes" width="50" height="60" textvertalign="bottom")", "AB CD EF", "A0,36 B10,36 _20,36 C30,36 D40,36 E0,48 F10,48"},
        {R"(multiline="yes" width="100" height="60" textlineheight="20")", "A\nB", "A0,0 B0,20"},
        // Fixed cells wrap by the cell.
        {R"(multiline="yes" width="30" height="60" usefixedwidth="yes" fixedwidth="14")", "ABC", "A2,0 B16,0 C2,12"},
        // Characters the font lacks take no room, so the lines are as without them.
        {R"(multiline="yes" width="30" height="60")", "AB \xD0\x96\xD0\x96\xD0\x96 CD", "A0,0 B10,0 _20,0 C0,12 D10,12"},
        {R"(multiline="yes" width="30" height="60")", "AB\xD0\x96\xD0\x96" "CD", "A0,0 B10,0 C20,0 D0,12"},
    });
}

TEST_F(TextWidgetTest, WrappingCountsTheGlyphsSpacing)
{
    // Glyphs 10 wide with 2 before and 3 after: an advance of 15.
    Ref<TTestFont> spaced = AddTestResource<TTestFont>(Engine(), "spaced");
    spaced->SetPicture(MakePicture(40, 12, [](int, int) { return 0xFFFFFFFFu; }));
    for (int i = 0; i < 3; ++i) spaced->AddGlyph(char16_t(u'A' + i), {i * 10, 0, i * 10 + 10, 12}, 2, 3);
    spaced->AddGlyph(u' ', {30, 0, 34, 12}, 0, 1);
    TTextWidget& wrapped = Text(R"(resourcename="spaced" multiline="yes" width="40" height="60")", "AB C");
    EXPECT_EQ(Layout(wrapped), "A2,0 B17,0 C2,12");
    // On one line spacing is not counted.
    TTextWidget& single = Text(R"(resourcename="spaced" width="40" height="60")", "ABC");
    EXPECT_EQ(Layout(single), "A0,0 B10,0 C20,0");
}

TEST_F(TextWidgetTest, TwoLinesAtTheBottomWithAStepAboveTheLineHeight)
{
    AddCellFont(Engine(), "tall", u"AB", 10, 20);
    TTextWidget& text =
        Text(R"(resourcename="tall" multiline="yes" width="100" height="100" textlineheight="24" textvertalign="bottom")",
             "A\nB");
    EXPECT_EQ(Layout(text), "A0,56 B0,80");
}

TEST_F(TextWidgetTest, MeasuringCountsTheGlyphsTheFontHas)
{
    TTextWidget& text = Text(R"(resourcename="font" width="100" height="20")", "");
    struct TCase {
        const char* text;
        int32_t width, height;
    };
    const TCase cases[] = {
        {"", 0, 0}, {"ABC", 30, 12}, {"A B", 30, 12}, {"A\xD0\x96\nB", 20, 12}, {"\xD0\x96", 0, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(text.TextWidth(c.text), c.width) << c.text;
        EXPECT_EQ(text.TextHeight(c.text), c.height) << c.text;
    }
    text.SetFixedWidth(14);
    text.SetUseFixedWidth(true);
    EXPECT_EQ(text.TextWidth("ABC"), 42);
    AddCellFont(Engine(), "tall", u"X", 6, 30);
    text.SetResourceName("tall");
    EXPECT_EQ(text.TextHeight("AXA"), 30);
    text.SetResourceName("nothing");
    EXPECT_EQ(text.TextWidth("ABC"), 0);
    EXPECT_EQ(text.TextHeight("ABC"), 0);
}

TEST_F(TextWidgetTest, CharacterRectanglesCountUtf16UnitsFromOne)
{
    TTextWidget& text = Text(R"(resourcename="font" width="100" height="20" anchor_left="4.5" anchor_top="7")",
                             "A\xF0\x9F\x98\x80" "B"); // a character of two UTF-16 units between
    TRect rect;
    EXPECT_FALSE(text.GetCharRect(0, rect));
    ASSERT_TRUE(text.GetCharRect(1, rect));
    EXPECT_EQ(rect, (TRect{4, 7, 14, 19})); // 4.5 rounds to 4
    EXPECT_FALSE(text.GetCharRect(2, rect)) << "the font lacks it";
    ASSERT_TRUE(text.GetCharRect(4, rect));
    EXPECT_EQ(rect, (TRect{14, 7, 24, 19}));
    EXPECT_FALSE(text.GetCharRect(5, rect));
    // Through the interface, as other widgets ask.
    ITextWidget& measured = text;
    EXPECT_EQ(measured.TextWidth("AB"), 20);
}

TEST_F(TextWidgetTest, ATextTheFontLacksLaysOutToNothingAndDrawsNothing)
{
    TTextWidget& text = Text(R"(resourcename="font" width="40" height="20" anchor_left="3" anchor_top="2")",
                             "\xD0\x96\xD0\x96");
    EXPECT_EQ(Layout(text), "");
    EXPECT_EQ(text.GetTextBounds(), (TRect{}));
    EXPECT_EQ(text.GetBounds(), (TRect{3, 2, 43, 22}));
    DrawOnTarget(text);
    for (int y = 0; y < target->GetHeight(); ++y)
        for (int x = 0; x < target->GetWidth(); ++x) ASSERT_EQ(target->GetPixel(x, y), kBackground);
}

TEST_F(TextWidgetTest, DrawsItsGlyphsFromTheFontPictureAtItsOpacity)
{
    TTextWidget& text = Text(R"(resourcename="font" width="40" height="20" anchor_left="3" anchor_top="2")", "AB");
    DrawOnTarget(text);
    // A cell's last row is transparent in the test font.
    EXPECT_PRED2(NearColour, target->GetPixel(3, 2), GlyphColour(u'A'));
    EXPECT_PRED2(NearColour, target->GetPixel(22, 12), GlyphColour(u'B'));
    EXPECT_EQ(target->GetPixel(22, 13), kBackground);
    EXPECT_EQ(target->GetPixel(23, 2), kBackground);

    // Fill colour: the colour through the glyphs' alpha.
    text.SetProperty("drawmode", TVariant(1));
    text.SetProperty("fillcolor", TVariant("$FF00FF00"));
    DrawOnTarget(text);
    EXPECT_PRED2(NearColour, target->GetPixel(3, 2), 0xFF00FF00u);
    EXPECT_EQ(target->GetPixel(3, 13), kBackground);

    // The cache is drawn at the widget's opacity: nothing at 0.
    text.SetTransparentLevel(0);
    DrawOnTarget(text);
    EXPECT_EQ(target->GetPixel(3, 2), kBackground);
}

TEST_F(TextWidgetTest, ATextBeyondThePictureLimitsIsNotCachedAndSaysSoOnce)
{
    // A glyph 20,000 pixels wide, as broken data may give it.
    Ref<TTestFont> wide = AddTestResource<TTestFont>(Engine(), "wide");
    wide->SetPicture(MakePicture(4, 4, [](int, int) { return 0xFFFFFFFFu; }));
    wide->AddGlyph(u'W', {0, 0, 20000, 4});
    TTextWidget& text = Text(R"(resourcename="wide" width="30000" height="10")", "W");
    EXPECT_EQ(text.GetTextBounds(), (TRect{0, 0, 20000, 4}));
    log.ClearLines();
    DrawOnTarget(text);
    DrawOnTarget(text);
    EXPECT_EQ(target->GetPixel(0, 0), kBackground);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(TextWidgetTest, TextSpillingOutOfTheBoxIsInItsBounds)
{
    AddCellFont(Engine(), "tall", u"AB", 10, 30);
    TTextWidget& text = Text(R"(resourcename="tall" width="40" height="10" anchor_left="5" anchor_top="5" textvertalign="bottom")", "AB");
    EXPECT_EQ(text.GetTextBounds(), (TRect{0, -20, 20, 10}));
    EXPECT_EQ(text.GetBounds(), (TRect{5, -15, 45, 15}));
}

TEST_F(TextWidgetTest, ASubstituteFontDrawsEachGlyphFromTheFontThatHasIt)
{
    AddCellFont(Engine(), "latin", u"AB", 10, 12);
    AddCellFont(Engine(), "cyrillic", u"\u0416", 10, 12);
    Engine().LoadResources(ParseStorage(R"(<resources><content><resource name="both" type="FontSubstituteResource" )"
                                        R"(fonts="latin, cyrillic"/></content></resources>)")
                               .Get(),
                           "test", false);
    TTextWidget& text = Text(R"(resourcename="both" width="60" height="20")", "A\xD0\x96" "B");
    ASSERT_EQ(Layout(text), "A0,0 \xD0\x96" "10,0 B20,0");
    DrawOnTarget(text);
    EXPECT_PRED2(NearColour, target->GetPixel(1, 1), GlyphColour(u'A'));
    EXPECT_PRED2(NearColour, target->GetPixel(11, 1), GlyphColour(u'\u0416'));
    EXPECT_PRED2(NearColour, target->GetPixel(21, 1), GlyphColour(u'B'));
}

TEST_F(TextWidgetTest, AShrinkingTextPostsTheRectangleItsGlyphsLeft)
{
    // A box of no width: each glyph on a line of its own, the text all outside the box.
    TTextWidget& text =
        Text(R"(resourcename="font" multiline="yes" width="0" height="100" anchor_left="2" anchor_top="3")", "ABCD");
    EXPECT_EQ(text.GetBounds(), (TRect{2, 3, 12, 51}));
    (void)Reports();
    text.SetProperty("text", TVariant("ABCD"));
    EXPECT_TRUE(Reports().empty()) << "the same text";
    text.SetProperty("text", TVariant("A"));
    const std::vector<TRect> posted = Reports();
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{2, 3, 12, 51})), posted.end()) << "the old glyphs";
    EXPECT_NE(std::find(posted.begin(), posted.end(), (TRect{2, 3, 12, 15})), posted.end());
}

TEST_F(TextWidgetTest, ChangesLayTheTextOutAgain)
{
    TTextWidget& text = Text(R"(resourcename="font" width="100" height="20" anchor_left="2" anchor_top="3")", "A");
    (void)Reports();
    struct TCase {
        const char* property;
        TVariant value;
        const char* layout;
    };
    const TCase cases[] = {
        {"textalign", TVariant("right"), "A90,0"},
        {"textvertalign", TVariant("bottom"), "A90,8"},
        {"multiline", TVariant(true), "A90,8"},
        {"fixedwidth", TVariant(20), "A90,8"},
        {"usefixedwidth", TVariant(true), "A85,8"},
        {"fixedwidth", TVariant(0), "A90,8"}, // and the fixed width is off
        {"text_utf8", TVariant("AB"), "A80,8 B90,8"},
    };
    for (const TCase& c : cases) {
        text.SetProperty(c.property, c.value);
        EXPECT_EQ(Layout(text), c.layout) << c.property;
        EXPECT_FALSE(Reports().empty()) << c.property;
    }
    EXPECT_FALSE(text.GetUseFixedWidth());
    // The line step alone moves nothing until the next layout.
    text.SetProperty("textlineheight", TVariant(15));
    EXPECT_EQ(Layout(text), "A80,8 B90,8");
    text.SetProperty("text", TVariant("A\nB"));
    EXPECT_EQ(Layout(text), "A90,-7 B90,8");
    // Values that do not convert are ignored.
    text.SetProperty("multiline", TVariant("maybe"));
    EXPECT_TRUE(text.GetMultiline());
    text.SetProperty("fixedwidth", TVariant("wide"));
    EXPECT_EQ(text.GetFixedWidth(), 0);
}

TEST_F(TextWidgetTest, TheTextIsLaidOutOnceTheWidgetHasAnOwnerAndAgainOnInvalidate)
{
    Ref<TTextWidget> text = LoadWidget<TTextWidget>(
        R"(<widget type="text_widget" visible="yes" resourcename="later" width="50" height="20" text="AB"/>)");
    EXPECT_EQ(Layout(*text), "");
    Add(text);
    EXPECT_EQ(Layout(*text), "") << "no font yet";
    AddCellFont(Engine(), "later", u"AB", 10, 12);
    text->Invalidate();
    EXPECT_EQ(Layout(*text), "A0,0 B10,0");
}

TEST_F(TextWidgetTest, TextMacrosAreTranslated)
{
    StartLanguageService();
    SetVariable("who", "AB");
    TTextWidget& fromXml = *Add(LoadWidget<TTextWidget>(
        R"(<widget type="text_widget" visible="yes" resourcename="font" width="90" height="20" text="C%who%D"/>)"));
    EXPECT_EQ(fromXml.GetProperty("text"), TVariant("CABD"));
    fromXml.SetProperty("text", TVariant("%who%%who%"));
    EXPECT_EQ(fromXml.GetProperty("text_utf8"), TVariant("ABAB"));
    EndLanguageService();
}

TEST_F(TextWidgetTest, EveryKeyButTheTextIsSaved)
{
    Ref<TTextWidget> text = LoadWidget<TTextWidget>(
        R"(<widget type="text_widget" text="AB" multiline="yes" usefixedwidth="yes" fixedwidth="0" textlineheight="3" )"
        R"(textalign="center" textvertalign="bottom"/>)");
    EXPECT_FALSE(text->GetUseFixedWidth()) << "a fixed width of 0 switches it off";
    Ref<IHierStorage> saved = SaveWidget(*text);
    EXPECT_EQ(ReadTextAttr(saved.Get(), "text", "absent"), "absent");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "multiline", ""), "yes");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "usefixedwidth", ""), "no");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "fixedwidth", ""), "0");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "textlineheight", ""), "3");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "textalign", ""), "center");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "textvertalign", ""), "bottom");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "drawmode", ""), "copyrect");
}

} // namespace
} // namespace glint::test
