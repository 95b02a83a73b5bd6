/*
 * Drives an edit control with key and character messages and checks its text, its caret and the
 * events it sends. Most tests place an edit with a text child and a cursor child, give it the
 * focus and type one UTF-16 unit at a time. The edit keeps the text, the text widget shows it, and
 * the cursor sprite is moved to match. The expected positions rest on a font of cells 10 wide, so
 * a caret position can be worked out by hand. Events pile up until TakeEvents removes them, so a
 * test drains those of its setup before it counts.
 */
#include "game/controls/edit_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"
#include "engine/foundation/utf.h"
#include "engine/services/language.h"
#include "widgets/support/test_resources.h"
#include "widgets/visual/text_widget.h"

namespace glint::test {
namespace {

// 10 x 16 cells: Latin and Cyrillic letters in both cases, digits, the space, é and É.
constexpr char16_t kGlyphs[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 "
                               u"\u0410\u0411\u0416\u0430\u0431\u0436\u0451\u0401\u00E9\u00C9";

// An edit at 50,60 of 300x40: the text at 12,10 (120x16) and the caret at 9,8, so its picture
// stands 3 to the left of and 2 above the text.
std::string EditXml(std::string_view attributes, std::string_view textAttributes = "", int textWidth = 120)
{
    // Both attribute strings are pasted in unescaped. The width of the text is open because
    // centring depends on the free space, and an odd one has to be tried.
    return std::string(R"(<widget type="EditControl" name="edit" visible="yes" mousestop="yes" enabled="yes" tabstop="yes"
                    anchor_left="50" anchor_top="60" width="300" height="40" )") +
           std::string(attributes) + R"(>
          <widgets>
            <widget type="text_widget" name="text" visible="yes" anchor_left="12" anchor_top="10" height="16"
                    resourcename="font" width=")" + std::to_string(textWidth) + "\" " +
           std::string(textAttributes) + R"(/>
            <widget type="scene_sprite" name="cursor" anchor_left="9" anchor_top="8" width="4" height="20"/>
          </widgets>
        </widget>)";
}

class EditTest : public ControlTest {
protected:
    // The font is added before an edit is placed, since the text child names it as its resource
    // and the edit asks it which characters it can take.
    EditTest() { AddCellFont(*engine, "font", kGlyphs, 10, 16); }

    // The focus is set here because keys go to the focused widget; a test that places its edit
    // without this types nothing.
    Ref<TEditControl> PlaceEdit(std::string_view attributes = "", std::string_view textAttributes = "", int textWidth = 120)
    {
        Ref<TEditControl> edit = Place<TEditControl>(EditXml(attributes, textAttributes, textWidth));
        screen->SetFocus(edit.Get());
        return edit;
    }
    // One character message per UTF-16 unit, as the platform sends typed text; how many were
    // handled.
    int Type(std::string_view utf8)
    {
        int handled = 0;
        // A character beyond 16 bits would count as two messages here, one for each surrogate.
        for (const char16_t unit : Utf8ToUtf16(utf8)) handled += Key(WM_CHAR, unit) ? 1 : 0;
        return handled;
    }
    static std::string Shown(TEditControl& edit)
    {
        // Read from the text child and not from the edit, so a test can tell that the two agree.
        return Utf16ToUtf8(dynamic_cast<TTextWidget&>(*edit.FindWidget("text")).GetText());
    }
    static IWidget& Caret(TEditControl& edit) { return *edit.FindWidget("cursor"); }
    // The events expected after that many character messages: one each, sent by "edit" with the
    // number 4.
    std::vector<TSentEvent> Typed(size_t count) { return std::vector<TSentEvent>(count, {"edit", 4}); }
};

TEST_F(EditTest, TypedTextInAnyScriptTheFontHolds)
{
    const Ref<TEditControl> edit = PlaceEdit();
    EXPECT_EQ(Type("Ann Жё é"), 8);
    EXPECT_EQ(edit->GetTextUtf8(), "Ann Жё é");
    // Eight units, although the same text takes 11 bytes in UTF-8: length and caret count units,
    // not bytes.
    EXPECT_EQ(edit->GetText().size(), 8u);
    EXPECT_EQ(edit->GetCaret(), 8);
    EXPECT_EQ(Shown(*edit), "Ann Жё é");
    EXPECT_EQ(TakeEvents(), Typed(8));
    // After the eighth character, whose cell ends at 12 + 80.
    EXPECT_DOUBLE_EQ(Caret(*edit).GetAnchorLeft(), 89);
    EXPECT_DOUBLE_EQ(Caret(*edit).GetAnchorTop(), 8);
    // The two properties are two names for the same text.
    EXPECT_EQ(edit->GetProperty("text_utf8"), TVariant("Ann Жё é"));
    EXPECT_EQ(edit->GetProperty("value"), TVariant("Ann Жё é"));
}

TEST_F(EditTest, CharactersAreRefusedButStillReported)
{
    struct Case {
        const char* name;
        char16_t character;
    };
    // Four kinds: control characters, the two non-characters, lone surrogates and characters
    // without a glyph. A character beyond 16 bits arrives as two surrogates, and since each is
    // refused on its own, none of it gets in.
    const Case cases[] = {
        {"Return", u'\r'},          {"Tab", u'\t'},         {"Escape", u'\x1b'},     {"line feed", u'\n'},
        {"NUL", u'\0'},             {"DEL", u'\x7f'},       {"a C1 control", u'\x85'}, {"U+FFFE", u'\xFFFE'},
        {"U+FFFF", u'\xFFFF'},      {"a high surrogate", u'\xD83D'}, {"a low surrogate", u'\xDE00'},
        {"a letter the font lacks", u'\u4E2D'}, {"a symbol the font lacks", u'~'},
    };
    const Ref<TEditControl> edit = PlaceEdit();
    (void)Type("Ab");
    // Drops the two events of the typed "Ab", so that the count for each case starts from none.
    TakeEvents();
    for (const Case& c : cases) {
        // A refused character still counts as handled and still sends its event; only the text and
        // the caret stay as they were.
        EXPECT_TRUE(Key(WM_CHAR, c.character)) << c.name;
        EXPECT_EQ(edit->GetTextUtf8(), "Ab") << c.name;
        EXPECT_EQ(edit->GetCaret(), 2) << c.name;
        EXPECT_EQ(TakeEvents(), Typed(1)) << c.name;
    }
    // A character beyond 16 bits never fits a character message.
    EXPECT_TRUE(edit->KeyEvent(WM_CHAR, 0x1F600, 0));
    EXPECT_EQ(edit->GetTextUtf8(), "Ab");
}

TEST_F(EditTest, TheMaximumLengthCountsUtf16Units)
{
    const Ref<TEditControl> edit = PlaceEdit(R"(max="3")");
    // All four are handled, but "B" is past the maximum of 3. "ЖёA" is 5 bytes in UTF-8, so a
    // limit in bytes would have cut it sooner.
    EXPECT_EQ(Type("ЖёAB"), 4);
    EXPECT_EQ(edit->GetTextUtf8(), "ЖёA");
    EXPECT_EQ(TakeEvents(), Typed(4));
    // A maximum of 0 means that nothing more goes in, not that there is no limit. It does not cut
    // the text already there, and the backspace still works: "ЖёA" becomes "Жё" and "Z" is
    // dropped.
    edit->SetProperty("max", TVariant(0));
    EXPECT_EQ(edit->GetProperty("max"), TVariant(0));
    (void)Key(WM_CHAR, VK_BACK);
    (void)Type("Z");
    EXPECT_EQ(edit->GetTextUtf8(), "Жё");
}

// The change covers Cyrillic and accented letters as well as Latin ones, and leaves the digit and
// the space alone. The font has the capitals too, which the result needs in order to show.
TEST_F(EditTest, CapitalizeUpperCasesTypedLetters)
{
    const Ref<TEditControl> edit = PlaceEdit(R"(capitalize="yes")");
    (void)Type("abжё é1");
    EXPECT_EQ(edit->GetTextUtf8(), "ABЖЁ É1");
    EXPECT_EQ(Attribute(SaveWidget(*edit).Get(), "capitalize"), "yes");
}

TEST_F(EditTest, CaretKeysAndBackspace)
{
    struct Step {
        uint32_t message;
        uintptr_t key;
        const char* text;
        int32_t caret;
        bool event;
    };
    // The steps build on each other, starting from "ABCD" with the caret at 4. Each row gives the
    // text and the caret after its message, so inserting or moving a row changes what the later
    // ones must expect.
    const Step steps[] = {
        {WM_KEYDOWN, VK_LEFT, "ABCD", 3, false},  {WM_KEYDOWN, VK_LEFT, "ABCD", 2, false},
        {WM_CHAR, 'x', "ABxCD", 3, true},         {WM_KEYDOWN, VK_HOME, "ABxCD", 0, false},
        {WM_KEYDOWN, VK_LEFT, "ABxCD", 0, false}, {WM_CHAR, VK_BACK, "ABxCD", 0, true},
        {WM_KEYDOWN, VK_RIGHT, "ABxCD", 1, false}, {WM_CHAR, VK_BACK, "BxCD", 0, true},
        {WM_KEYDOWN, VK_END, "BxCD", 4, false},   {WM_KEYDOWN, VK_RIGHT, "BxCD", 4, false},
        {WM_CHAR, VK_BACK, "BxC", 3, true},
    };
    const Ref<TEditControl> edit = PlaceEdit();
    (void)Type("ABCD");
    TakeEvents();
    int i = 0;
    for (const Step& step : steps) {
        EXPECT_TRUE(Key(step.message, step.key)) << "step " << i;
        EXPECT_EQ(edit->GetTextUtf8(), step.text) << "step " << i;
        EXPECT_EQ(edit->GetCaret(), step.caret) << "step " << i;
        // Character messages send an event even when they change nothing, as the backspace at
        // position 0 does. Caret keys send none, not even when the caret moves.
        EXPECT_EQ(TakeEvents(), Typed(step.event ? 1 : 0)) << "step " << i;
        // The caret's picture 3 left of where the character before it ends; at 0, of the text's
        // left edge.
        EXPECT_DOUBLE_EQ(Caret(*edit).GetAnchorLeft(), 12 + 10 * step.caret - 3) << "step " << i;
        ++i;
    }
    // Other keys and key releases are not the edit's.
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_DELETE));
    EXPECT_FALSE(Key(WM_KEYUP, VK_LEFT));
    EXPECT_EQ(edit->GetCaret(), 3);
}

TEST_F(EditTest, TheCaretShowsOnlyWithTheFocus)
{
    const Ref<TEditControl> edit = PlaceEdit();
    EXPECT_TRUE(Caret(*edit).GetVisible());
    // Losing the focus hides the caret at once, with no frame needed in between.
    screen->KillFocus();
    EXPECT_FALSE(Caret(*edit).GetVisible());
    // Unfocused it types nothing.
    EXPECT_FALSE(Key(WM_CHAR, 'a'));
    // Calling the edit directly goes round the screen's choice of the focused widget: the edit
    // itself also refuses keys without the focus.
    EXPECT_FALSE(edit->KeyEvent(WM_CHAR, 'a', 0));
    EXPECT_EQ(edit->GetTextUtf8(), "");
    EXPECT_TRUE(TakeEvents().empty());
    (void)Click(60, 70); // a tab stop takes the focus on a press
    EXPECT_TRUE(Caret(*edit).GetVisible());
}

TEST_F(EditTest, TheCaretFollowsTheAlignment)
{
    struct Case {
        const char* align;
        int width;
        const char* text;
        double caretAtStart; // with the caret at 0
    };
    // The start is the text's left edge at 12, plus the free space before the line, minus 3 for
    // the picture. "ABC" is 30 wide, so in 120 the free space is 90: all of it on the right, half
    // of it in the centre. For seven letters in 121 it is 51, and half of that becomes 25.
    const Case cases[] = {
        {"left", 120, "ABC", 9},
        {"right", 120, "ABC", 12 + 90 - 3},
        {"center", 120, "ABC", 12 + 45 - 3},
        // An odd free width: half of it rounded toward zero.
        {"center", 121, "ABCDEFG", 12 + 25 - 3},
    };
    for (const Case& c : cases) {
        const Ref<TEditControl> edit = PlaceEdit("", std::string(R"(textalign=")") + c.align + "\"", c.width);
        (void)Type(c.text);
        (void)Key(WM_KEYDOWN, VK_HOME);
        EXPECT_DOUBLE_EQ(Caret(*edit).GetAnchorLeft(), c.caretAtStart) << c.align << " " << c.text;
        (void)Key(WM_KEYDOWN, VK_END);
        const TRect last = [&] {
            TRect rect;
            // GetCharRect counts characters from one, so the caret's position names the character
            // just before it: at the end of "ABC" that is 3, the "C".
            EXPECT_TRUE(Query<ITextWidget>(edit->FindWidget("text"))->GetCharRect(edit->GetCaret(), rect));
            return rect;
        }();
        EXPECT_DOUBLE_EQ(Caret(*edit).GetAnchorLeft(), last.right - 3) << c.align << " " << c.text;
        // The next case places an edit of the same name, so this one is removed first.
        root->GetWidgets()->Delete(TVariant("edit"));
    }
}

TEST_F(EditTest, TheValueProperty)
{
    const Ref<TEditControl> edit = PlaceEdit();
    (void)Type("ABCDE");
    // The caret stands at 5 after the typing, beyond the end of the new text of two units.
    edit->SetProperty("value", TVariant("Жё"));
    EXPECT_EQ(edit->GetTextUtf8(), "Жё");
    EXPECT_EQ(edit->GetCaret(), 0); // shorter than the caret: back to the start
    EXPECT_EQ(Shown(*edit), "Жё");
    (void)Key(WM_KEYDOWN, VK_END);
    edit->SetProperty("text_utf8", TVariant("ABCD"));
    // The new text is longer than the caret's position, so the caret stays at 2 and does not move
    // to the end.
    EXPECT_EQ(edit->GetCaret(), 2);
    // 0xC3 opens a sequence of two bytes, and 0x28 cannot continue it. Text that is not valid
    // UTF-8 empties the edit; no part of it is kept, not even the bracket that 0x28 is.
    edit->SetProperty("value", TVariant("\xC3\x28"));
    EXPECT_EQ(edit->GetTextUtf8(), "");
}

TEST_F(EditTest, LoadsItsValueTranslatedAndSavesIt)
{
    // The service has to run while the edit loads, because that is when %who% is replaced. It can
    // end before the checks, as the edit then holds the finished text.
    StartLanguageService();
    SetVariable("who", "Ann");
    const Ref<TEditControl> edit = Place<TEditControl>(EditXml(R"(value="%who% Ж")"));
    EndLanguageService();
    EXPECT_EQ(edit->GetTextUtf8(), "Ann Ж");
    // A loaded value puts the caret at its end, unlike a value set through the property.
    EXPECT_EQ(edit->GetCaret(), 5);
    EXPECT_EQ(Shown(*edit), "Ann Ж");
    const Ref<IHierStorage> saved = SaveWidget(*edit);
    // The translated text is saved, not the %who% it came from. The maximum is written even at its
    // default of 255, while an unset capitalize and an empty value are left out.
    EXPECT_EQ(Attribute(saved.Get(), "value"), "Ann Ж");
    EXPECT_EQ(Attribute(saved.Get(), "max"), "255");
    EXPECT_FALSE(Attribute(saved.Get(), "capitalize"));
    const Ref<IHierStorage> empty = SaveWidget(*LoadControl<TEditControl>(R"(<widget type="EditControl"/>)"));
    EXPECT_FALSE(Attribute(empty.Get(), "value"));
}

TEST_F(EditTest, WithoutATextWidgetNothingIsTyped)
{
    const Ref<TEditControl> edit = Place<TEditControl>(
        R"(<widget type="EditControl" name="bare" visible="yes" enabled="yes" tabstop="yes" width="50" height="20"/>)");
    screen->SetFocus(edit.Get());
    // With no text child there is no font to accept the character, so the text stays empty. The
    // message is still handled and reported, just like a refused one.
    EXPECT_TRUE(Key(WM_CHAR, 'a'));
    EXPECT_EQ(edit->GetTextUtf8(), "");
    EXPECT_EQ(TakeEvents(), (std::vector<TSentEvent>{{"bare", 4}}));
}

TEST_F(EditTest, ATabStopNeedsItVisibleAndEnabled)
{
    const Ref<TEditControl> edit = PlaceEdit();
    EXPECT_TRUE(edit->GetTabStop());
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->GetTabStop());
    // Enabled again, so that the last check fails the tab stop for being hidden and for nothing
    // else.
    edit->SetEnabled(true);
    edit->SetVisible(false);
    EXPECT_FALSE(edit->GetTabStop());
}

} // namespace
} // namespace glint::test
