/*
 * Tests a list box built from XML: how its rows are drawn, scrolled, chosen by mouse and keys,
 * looked up and deleted. PlaceList puts the list at a fixed spot and fills it, so the screen
 * coordinates used with it follow from the layout in ListXml. Mouse and key messages go in through
 * the screen, and the tests then read the selection, the first shown row and the events sent.
 * Tables that reuse a name delete the list before the next row. The last fixture swaps in a game
 * screen to see what a button inside the list does to the game.
 */
#include "game/controls/list_box_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"
#include "game/controls/button_control.h"

namespace glint::test {
namespace {

using TDraw = TStampWidget::TDraw;

// A list box at 10,20 of 200x100: rows 20 high (a tenth of its height without "rowheight")
// in a content box at 10,5 of 180x80 (four rows), a selected background 5 to the left of the
// rows, the stamp, and the two scroll buttons.
std::string ListXml(std::string_view attributes, std::string_view contentHeight = "80", std::string_view name = "list")
{
    // On the screen the content box spans 20,25 to 200,105. The up button spans 200,20 to 210,30
    // and the down button 200,110 to 210,120, hence the clicks at 205,25 and 205,115.
    return R"(<widget type="ListBoxControl" name=")" + std::string(name) + R"(" visible="yes" mousestop="yes" anchor_left="10"
                    anchor_top="20" width="200" height="100" color="$FF102030" selectedcolor="$FFFFEE00" )" +
           std::string(attributes) + R"(>
          <widgets>
            <widget type="scene_sprite" name="image_contentbox" anchor_left="10" anchor_top="5" width="180" height=")" +
           std::string(contentHeight) + R"("/>
            <widget type="test_stamp" name="image_selectedbackground" anchor_left="-5" anchor_top="0" width="190"
                    height="20" color="$FF00FF00"/>
            <widget type="test_stamp" name="text" width="180" height="20"/>
            <widget type="ButtonControl" name="button_up" visible="yes" mousestop="yes" enabled="yes" anchor_left="190"
                    anchor_top="0" width="10" height="10"/>
            <widget type="ButtonControl" name="button_down" visible="yes" mousestop="yes" enabled="yes" anchor_left="190"
                    anchor_top="90" width="10" height="10"/>
          </widgets>
        </widget>)";
}

class ListBoxTest : public ControlTest {
protected:
    Ref<TListBoxControl> PlaceList(std::string_view attributes = "", int rows = 0, std::string_view contentHeight = "80",
                                   std::string_view name = "list")
    {
        Ref<TListBoxControl> list = Place<TListBoxControl>(ListXml(attributes, contentHeight, name));
        // The empty key makes the list choose a key for each row itself.
        for (int i = 0; i < rows; ++i) (void)list->AddString("row " + std::to_string(i), "");
        return list;
    }
    static TStampWidget& Stamp(TListBoxControl& list, const char* name = "text")
    {
        return dynamic_cast<TStampWidget&>(*list.FindWidget(name));
    }
    // Draws the list once and returns what the row stamp recorded. Both records are emptied first,
    // so the background's record also holds just this pass and can be read through Stamp
    // afterwards. Drawing at 10,20, the list's own place, makes the recorded positions screen
    // coordinates.
    std::vector<TDraw> DrawRows(TListBoxControl& list)
    {
        Stamp(list).draws.clear();
        Stamp(list, "image_selectedbackground").draws.clear();
        Ref<TSurface> surface = Create<TSurface>();
        surface->SetSize(320, 240);
        list.Draw(surface.Get(), 10, 20);
        return Stamp(list).draws;
    }
    static bool Enabled(TListBoxControl& list, const char* button) { return list.FindWidget(button)->GetEnabled(); }
    std::vector<TSentEvent> Chosen(size_t count) { return std::vector<TSentEvent>(count, {"list", 5}); }
};

TEST_F(ListBoxTest, DrawsTheShownRowsWithTheStamp)
{
    const Ref<TListBoxControl> list = PlaceList("", 6);
    // Without "rowheight" a row is 100 / 10 = 10 high, and the content box holds 80 / 10 = 8 rows.
    EXPECT_EQ(list->GetRowHeight(), 10);
    EXPECT_EQ(list->GetVisibleRows(), 8);

    const Ref<TListBoxControl> rows = PlaceList(R"(rowheight="20")", 6, "80", "rows");
    ASSERT_EQ(rows->GetVisibleRows(), 4);
    rows->SetSelectedIndex(1);
    // Rows start at x 10 + 10 = 20 and y 20 + 5 = 25, and go down by 20. Four of them fill the
    // box, so rows 4 and 5 are left out.
    EXPECT_EQ(DrawRows(*rows), (std::vector<TDraw>{{"row 0", 0xFF102030, 20, 25},
                                                   {"row 1", 0xFFFFEE00, 20, 45},
                                                   {"row 2", 0xFF102030, 20, 65},
                                                   {"row 3", 0xFF102030, 20, 85}}));
    // The background is drawn once, for the selected row, at x 20 - 5 = 15 and y 25 + 20 = 45. It
    // keeps its own colour and gets no text.
    EXPECT_EQ(Stamp(*rows, "image_selectedbackground").draws, (std::vector<TDraw>{{"", 0xFF00FF00, 15, 45}}));
    EXPECT_FALSE(Stamp(*rows).GetVisible());
    EXPECT_FALSE(Stamp(*rows, "image_selectedbackground").GetVisible());

    // Scrolled by two, the last rows run out before the box does.
    (void)Click(205, 115);
    (void)Click(205, 115);
    // This is as far as the view goes: 6 rows less the 4 shown.
    EXPECT_EQ(rows->GetTopRow(), 2);
    EXPECT_EQ(DrawRows(*rows), (std::vector<TDraw>{{"row 2", 0xFF102030, 20, 25},
                                                   {"row 3", 0xFF102030, 20, 45},
                                                   {"row 4", 0xFF102030, 20, 65},
                                                   {"row 5", 0xFF102030, 20, 85}}));
    // Row 1 is still selected but lies above the first shown row, so its background is not drawn.
    EXPECT_TRUE(Stamp(*rows, "image_selectedbackground").draws.empty());
}

TEST_F(ListBoxTest, TheScrollButtonsFollowTheRows)
{
    // A tenth of its height per row, five in the content box: with 12 rows the down button
    // stays enabled until the first shown row is 7.
    const Ref<TListBoxControl> list = PlaceList("", 12, "50");
    ASSERT_EQ(list->GetVisibleRows(), 5);
    EXPECT_FALSE(Enabled(*list, "button_up"));
    for (int first = 1; first <= 7; ++first) {
        EXPECT_TRUE(Enabled(*list, "button_down")) << first;
        (void)Click(205, 115);
        EXPECT_EQ(list->GetTopRow(), first);
        EXPECT_TRUE(Enabled(*list, "button_up"));
    }
    EXPECT_FALSE(Enabled(*list, "button_down"));
    (void)Click(205, 115); // disabled: nothing
    EXPECT_EQ(list->GetTopRow(), 7);
    (void)Click(205, 25);
    EXPECT_EQ(list->GetTopRow(), 6);
    // The buttons report to the list box, never to the screen.
    EXPECT_TRUE(TakeEvents().empty());

    // Rows taken away pull the view back.
    for (int i = 0; i < 5; ++i) list->DeleteString(TVariant(0));
    // Seven rows are left and five fit, so the first shown row drops from 6 to 7 - 5 = 2, which is
    // again the end of the list.
    EXPECT_EQ(list->GetTopRow(), 2);
    EXPECT_FALSE(Enabled(*list, "button_down"));
    list->ClearStrings();
    EXPECT_EQ(list->GetTopRow(), 0);
    EXPECT_FALSE(Enabled(*list, "button_up"));
}

// The row under the pointer is (y - 25) / 20 rounded down: y 69 gives 2 and y 50 gives 1. At y 90
// it is 3, past the three filled rows, so the release is handled and reported but selects nothing.
// The bottom edge of the content box belongs to it, so y 105 counts and 106 does not. A double
// click sends code 6 instead of 5 and leaves the selection alone.
TEST_F(ListBoxTest, MouseTable)
{
    struct Case {
        const char* name;
        uint32_t message;
        int32_t x, y;
        bool handled;
        int32_t selected;
        std::vector<TSentEvent> events;
    };
    // Rows start at y 25 on the screen (20 + 5), 20 high; four shown, three filled.
    const Case cases[] = {
        {"release over the first row", WM_LBUTTONUP, 30, 25, true, 0, {{"list", 5}}},
        {"release over the third row", WM_LBUTTONUP, 180, 69, true, 2, {{"list", 5}}},
        {"right button release", WM_RBUTTONUP, 30, 50, true, 1, {{"list", 5}}},
        {"release below the last row", WM_LBUTTONUP, 30, 90, true, -1, {{"list", 5}}},
        {"release on the content box's bottom edge", WM_LBUTTONUP, 30, 105, true, -1, {{"list", 5}}},
        {"release below the content box", WM_LBUTTONUP, 30, 106, false, -1, {}},
        {"release left of the content box", WM_LBUTTONUP, 19, 50, false, -1, {}},
        {"double click on a row", WM_LBUTTONDBLCLK, 30, 50, true, -1, {{"list", 6}}},
        {"double click with the middle button", WM_MBUTTONDBLCLK, 30, 50, true, -1, {{"list", 6}}},
        {"double click off the rows", WM_LBUTTONDBLCLK, 30, 110, false, -1, {}},
        {"a press", WM_LBUTTONDOWN, 30, 50, false, -1, {}},
    };
    for (const Case& c : cases) {
        // A fresh list has the selection -1, so -1 in the table means that the message selected no
        // row.
        const Ref<TListBoxControl> list = PlaceList(R"(rowheight="20")", 3);
        EXPECT_EQ(Mouse(c.message, c.x, c.y), c.handled) << c.name;
        EXPECT_EQ(list->GetSelectedIndex(), c.selected) << c.name;
        EXPECT_EQ(TakeEvents(), c.events) << c.name;
        root->GetWidgets()->Delete(TVariant("list"));
    }
}

// The press moves the focus and the release selects: y 50 falls in row (50 - 25) / 20 = 1.
TEST_F(ListBoxTest, APressGivesAListThatIsATabStopTheFocus)
{
    const Ref<TListBoxControl> list = PlaceList(R"(rowheight="20" tabstop="yes" enabled="yes")", 3);
    (void)Click(30, 50);
    EXPECT_EQ(screen->GetFocus(), Ref<IWidget>(list));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
}

// The script runs on one list, so each step starts where the last one ended. A key is handled, and
// sends one event, exactly when it changes the selection. The view moves no further than needed:
// selecting row 4 makes row 1 the first shown, and End gives 10 - 4 = 6. Going up, the view stays
// at 6 until row 5 is selected. With nothing selected Down starts at row 0, while Up and Home do
// nothing.
TEST_F(ListBoxTest, KeysMoveTheSelectionAndTheViewFollows)
{
    struct Case {
        uintptr_t key;
        int32_t selected;
        int32_t first;
        bool handled;
    };
    // Ten rows, four shown.
    const Case script[] = {
        {VK_UP, -1, 0, false},  {VK_HOME, -1, 0, false}, {VK_DOWN, 0, 0, true},  {VK_DOWN, 1, 0, true},
        {VK_DOWN, 2, 0, true},  {VK_DOWN, 3, 0, true},   {VK_DOWN, 4, 1, true},  {VK_END, 9, 6, true},
        {VK_END, 9, 6, false},  {VK_DOWN, 9, 6, false},  {VK_UP, 8, 6, true},   {VK_UP, 7, 6, true},
        {VK_UP, 6, 6, true},    {VK_UP, 5, 5, true},     {VK_HOME, 0, 0, true},
        {VK_HOME, 0, 0, false}, {VK_SPACE, 0, 0, false},
    };
    const Ref<TListBoxControl> list = PlaceList(R"(rowheight="20" tabstop="yes" enabled="yes")", 10);
    // This goes straight to the list, past the screen, so it is the list itself that turns the key
    // down.
    EXPECT_FALSE(list->KeyEvent(WM_KEYDOWN, VK_DOWN, 0)); // not focused
    screen->SetFocus(list.Get());
    int step = 0;
    for (const Case& c : script) {
        EXPECT_EQ(Key(WM_KEYDOWN, c.key), c.handled) << "step " << step;
        EXPECT_EQ(list->GetSelectedIndex(), c.selected) << "step " << step;
        EXPECT_EQ(list->GetTopRow(), c.first) << "step " << step;
        EXPECT_EQ(TakeEvents(), Chosen(c.handled ? 1 : 0)) << "step " << step;
        ++step;
    }
    EXPECT_FALSE(Key(WM_KEYUP, VK_DOWN));
    EXPECT_FALSE(Key(WM_CHAR, 'a'));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
}

// Given an empty key, the list makes one: first "!", then the next character, a double quote. Keys
// are compared without regard to case, so "PLAYER_C" clashes with "player_c"; that row is not
// added, and the empty return value says so. A lookup takes an index or a key and gives an empty
// string when nothing matches.
TEST_F(ListBoxTest, RowsByIndexAndKey)
{
    const Ref<TListBoxControl> list = PlaceList();
    EXPECT_EQ(list->AddString("Ann", ""), "!");
    EXPECT_EQ(list->AddString("Bob", ""), "\"");
    EXPECT_EQ(list->AddString("Cleo", "player_c"), "player_c");
    EXPECT_EQ(list->AddString("Dup", "PLAYER_C"), ""); // a key that is taken
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetString(TVariant(1)), "Bob");
    EXPECT_EQ(list->GetString(TVariant("player_c")), "Cleo");
    EXPECT_EQ(list->GetString(TVariant(7)), "");
    EXPECT_EQ(list->GetString(TVariant("nobody")), "");

    list->SetSelectedIndex(1);
    // An index outside 0 to 2 is ignored, so passing -1 does not clear the selection.
    for (const int32_t outside : {-1, 3, 100}) {
        list->SetSelectedIndex(outside);
        EXPECT_EQ(list->GetSelectedIndex(), 1) << outside;
    }
}

// The selection is a plain index and is not tied to a row's text. With row 1 of three selected and
// deleted, it stays 1 and now names the former row 2. When the selected last row goes, it steps
// back from 2 to 1. The key "!" is the one the list made for its first row.
TEST_F(ListBoxTest, DeletingRows)
{
    struct Case {
        const char* name;
        int32_t rows;
        int32_t selected;
        TVariant key;
        int32_t count;
        int32_t selectedAfter;
    };
    const Case cases[] = {
        {"the selected last row: the new last row", 3, 2, TVariant(2), 2, 1},
        {"the selected row: the next row", 3, 1, TVariant(1), 2, 1},
        {"by key", 3, 0, TVariant("!"), 2, 0},
        {"another row: the index stays", 3, 2, TVariant(0), 2, 2},
        {"a key of no other kind names row 0", 3, 1, TVariant(true), 2, 1},
        {"an unknown key", 3, 1, TVariant("nobody"), 3, 1},
        {"the only row: the selection stays", 1, 0, TVariant(0), 0, 0},
    };
    for (const Case& c : cases) {
        const Ref<TListBoxControl> list = PlaceList("", c.rows);
        list->SetSelectedIndex(c.selected);
        list->DeleteString(c.key);
        EXPECT_EQ(list->GetCount(), c.count) << c.name;
        EXPECT_EQ(list->GetSelectedIndex(), c.selectedAfter) << c.name;
        root->GetWidgets()->Delete(TVariant("list"));
    }
    const Ref<TListBoxControl> list = PlaceList("", 3);
    list->SetSelectedIndex(2);
    list->ClearStrings();
    // Clearing resets the selection to -1, whereas deleting the only row leaves it at 0.
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetCount(), 0);
}

// The first list is 8 high, and 8 / 10 is 0 in whole numbers. The second is 80 high, where a tenth
// would be 8, so its explicit 0 has to be kept and not replaced by the default. Counting rows and
// finding the row at a point must not divide by this height.
TEST_F(ListBoxTest, RowsWithoutHeightShowNothingAndFindNoRow)
{
    // Under 10 pixels high and no "rowheight": a tenth of its height is 0.
    for (const char* xml : {R"(<widget type="ListBoxControl" name="flat" visible="yes" mousestop="yes" width="200" height="8">
                                 <widgets><widget type="test_stamp" name="text" width="180" height="8"/></widgets></widget>)",
                            R"(<widget type="ListBoxControl" name="flat" visible="yes" mousestop="yes" width="200" height="80"
                                       rowheight="0"><widgets><widget type="test_stamp" name="text" width="180" height="8"/>
                                 </widgets></widget>)"}) {
        const Ref<TListBoxControl> list = Place<TListBoxControl>(xml);
        for (int i = 0; i < 3; ++i) (void)list->AddString("row", "");
        EXPECT_EQ(list->GetVisibleRows(), 0);
        EXPECT_EQ(list->RowAt({5, 2}), -1);
        EXPECT_FALSE(Mouse(WM_LBUTTONUP, 5, 2));
        Ref<TSurface> surface = Create<TSurface>();
        surface->SetSize(64, 64);
        list->Draw(surface.Get(), 0, 0);
        EXPECT_TRUE(dynamic_cast<TStampWidget&>(*list->FindWidget("text")).draws.empty());
        screen->SetFocus(list.Get());
        EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN)); // still selects; no row to show it in
        EXPECT_EQ(list->GetSelectedIndex(), 0);
        // The focus is dropped before the list is deleted, so the next list starts on a screen
        // without one.
        screen->KillFocus();
        root->GetWidgets()->Delete(TVariant("flat"));
    }
}

// The three lists stand under one root at the same time, so each has its own name. The last is
// hidden after loading, which shows that GetTabStop goes by the current state and not just by the
// attributes.
TEST_F(ListBoxTest, ATabStopNeedsItVisibleAndEnabled)
{
    EXPECT_TRUE(PlaceList(R"(tabstop="yes" enabled="yes")", 0, "80", "a")->GetTabStop());
    EXPECT_FALSE(PlaceList(R"(tabstop="yes")", 0, "80", "b")->GetTabStop());
    const Ref<TListBoxControl> hidden = PlaceList(R"(tabstop="yes" enabled="yes")", 0, "80", "c");
    hidden->SetVisible(false);
    EXPECT_FALSE(hidden->GetTabStop());
}

// The element names neither colour, yet both are written as 0. The row height is saved as the
// number worked out from the height, 50 / 10 = 5.
TEST_F(ListBoxTest, SavesItsColoursAlways)
{
    const Ref<IHierStorage> saved = SaveWidget(*LoadControl<TListBoxControl>(R"(<widget type="ListBoxControl" height="50"/>)"));
    EXPECT_EQ(Attribute(saved.Get(), "color"), "0");
    EXPECT_EQ(Attribute(saved.Get(), "selectedcolor"), "0");
    EXPECT_EQ(Attribute(saved.Get(), "rowheight"), "5");
}

class ListBoxOnGameScreenTest : public ListBoxTest {
protected:
    ListBoxOnGameScreenTest() : m_game()
    {
        // The new screen takes over the fixture's engine and root. This is done before a test
        // places its list, so that the list and the clicks use the game screen.
        screen = Create<TControlGameScreen>();
        screen->SetEngine(engine.Get());
        screen->SetRoot(root);
        screen->game = &m_game;
    }
    TRecordingGame m_game;
};

TEST_F(ListBoxOnGameScreenTest, AButtonInsideAListBoxClosesNoScreen)
{
    // The list box is the button's event handler, and no screen: "closegamescreen" finds none.
    const Ref<TListBoxControl> list = PlaceList();
    // Inside a list at 10,20 this button spans 110,110 to 120,120 on the screen, so the click at
    // 115,115 hits it.
    const Ref<TButtonControl> button = LoadControl<TButtonControl>(
        R"(<widget type="ButtonControl" name="close" visible="yes" mousestop="yes" enabled="yes" anchor_left="100"
                   anchor_top="90" width="10" height="10" actiontype="closegamescreen"/>)");
    ASSERT_TRUE(list->GetWidgets()->AddWidget(Ref<IWidget>(button)));
    EXPECT_TRUE(Click(115, 115));
    EXPECT_TRUE(m_game.calls.empty());
    // The list does find the game, so the empty call record is not due to a missing owner.
    EXPECT_EQ(list->GetGameScreenOwner(), &m_game);
}

} // namespace
} // namespace glint::test
