// The players' list: its rows, choosing and accepting a player, making a new one through the
// first row, and deleting players through the question, down to the last one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "engine/foundation/text.h"
#include "engine/services/language.h"
#include "engine/services/product.h"
#include "engine/services/user_store.h"
#include "game/controls/list_box_control.h"
#include "game/records/user_profiles.h"
#include "game/screens/screens_fixture.h"
#include "game/screens/user_profiles_screen.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// Rows are 20 high from the list's top at 0.
constexpr int32_t RowY(int row) { return 10 + 20 * row; }

class UserProfilesTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // As the language file of the program names it.
        SetVariable("CreateNewUser", "Create new user");
        TranslateProductTexts();
        StartGame(R"(maings="menu")",
                  "<gamescreens>" + ScreenXml("test_base_screen", "menu", "") +
                      ScreenXml("GameScreenUserProfiles", "GS_UserProfiles",
                                ListBoxXml("listbox_profiles", 0, 0) + ButtonXml("button_ok", 300, 0) +
                                    ButtonXml("button_cancel", 300, 50) + ButtonXml("button_delete", 300, 100)) +
                      ScreenXml("GameScreenNewUser", "GS_NewUser",
                                EditXml("edit_name", 100, 300) + ButtonXml("button_ok", 100, 400) +
                                    ButtonXml("button_cancel", 300, 400)) +
                      ScreenXml("GameScreenQueryDeleteProfile", "GS_QueryDeleteProfile",
                                TextXml("label_user_profile_name", 0, 250) + ButtonXml("button_yes", 300, 300) +
                                    ButtonXml("button_no", 420, 300)) +
                      ScreenXml("test_base_screen", "GS_QueryNotUniqueName", "") + "</gamescreens>");
    }
    // The profiles, the current one, then the list shown.
    void ShowList(const Names& names, std::string_view current)
    {
        for (const std::string& name : names) ASSERT_TRUE(Game().GetUserProfiles()->FindOrCreateProfile(name));
        Game().GetUserProfiles()->SetCurrentProfile(current);
        ASSERT_TRUE(Game().ShowGameScreen("GS_UserProfiles", nullptr));
        Frames(1);
    }
    IListBoxControl& List() { return dynamic_cast<IListBoxControl&>(*Widget("GS_UserProfiles", "listbox_profiles")); }
    Names Rows()
    {
        Names rows;
        auto& list = dynamic_cast<TListBoxControl&>(List());
        for (int i = 0; i < list.GetCount(); ++i) rows.push_back(list.GetString(TVariant(i)));
        return rows;
    }
    void DeleteRow(int row, bool yes)
    {
        Click(50, RowY(row));
        Click(350, 120);
        ASSERT_EQ(Stack().back(), "GS_QueryDeleteProfile");
        Click(yes ? 350 : 470, 320);
    }
    // The current profile as the player's file holds it.
    std::string SavedCurrent()
    {
        TStoreLoad saved = LoadUserStore(kProfileFile, kProfileKey);
        return saved.root ? saved.root->GetAttribute("current_user_profile_name", TVariant("<none>")).ToText() : "<no file>";
    }
};

TEST_F(UserProfilesTest, TheFirstRowMakesAPlayerAndEachProfileHasARowEvenOneNamedLikeIt)
{
    // A player named like the first row, whatever the case: a list keyed by its texts would
    // refuse this row, and every row below it would stand for the wrong player.
    const std::string likeIt = UpperAscii(NewProfileCaption());
    ShowList({"Ann", likeIt, "Bob"}, "Bob");
    EXPECT_EQ(Rows(), (Names{NewProfileCaption(), "Ann", likeIt, "Bob"}));
    EXPECT_EQ(List().GetSelectedIndex(), 3);
    EXPECT_EQ(Screen<TGameScreenUserProfiles>("GS_UserProfiles").GetSelectedName(), "Bob");

    DeleteRow(2, true);
    EXPECT_EQ(ProfileNames(), (Names{"Ann", "Bob"}));
    EXPECT_EQ(Rows(), (Names{NewProfileCaption(), "Ann", "Bob"}));
    EXPECT_EQ(CurrentProfile(), "Bob");
}

TEST_F(UserProfilesTest, AChosenPlayerBecomesCurrentOnOkOrDoubleClickAndCancelKeepsTheOld)
{
    ShowList({"Ann", "Bob"}, "Bob");
    Click(50, RowY(1));
    EXPECT_EQ(Screen<TGameScreenUserProfiles>("GS_UserProfiles").GetSelectedName(), "Ann");
    Click(350, 70); // cancel
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(CurrentProfile(), "Bob");
    EXPECT_EQ(Rows(), Names{}); // emptied when hidden

    ASSERT_TRUE(Game().ShowGameScreen("GS_UserProfiles", nullptr));
    Frames(1);
    Click(50, RowY(1));
    Click(350, 20); // OK
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(CurrentProfile(), "Ann");
    EXPECT_EQ(SavedCurrent(), "Ann");

    ASSERT_TRUE(Game().ShowGameScreen("GS_UserProfiles", nullptr));
    Frames(1);
    EXPECT_EQ(List().GetSelectedIndex(), 1);
    Window().PushDoubleClick(50, RowY(2));
    Frames(2);
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(CurrentProfile(), "Bob");
    EXPECT_EQ(SavedCurrent(), "Bob");
}

TEST_F(UserProfilesTest, TheFirstRowOpensTheNewPlayerWhoBecomesCurrentAndTheListCloses)
{
    ShowList({"Ann"}, "Ann");
    Click(50, RowY(0));
    ASSERT_EQ(Stack(), (Names{"menu", "GS_UserProfiles", "GS_NewUser"}));
    Type("Cleo");
    Click(150, 420);
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(ProfileNames(), (Names{"Ann", "Cleo"}));
    EXPECT_EQ(CurrentProfile(), "Cleo");
    EXPECT_EQ(SavedCurrent(), "Cleo");
    // The new player made from the list leaves nothing for the menu to do.
    ASSERT_FALSE(Screen<TBaseScreen>("menu").closed.empty());
    EXPECT_EQ(Screen<TBaseScreen>("menu").closed.back().name, "GS_UserProfiles");
}

TEST_F(UserProfilesTest, DeletingAnotherPlayerKeepsTheCurrentAndDeletingTheCurrentMovesItOn)
{
    ShowList({"Ann", "Bob", "Cleo"}, "Bob");
    DeleteRow(1, false); // "no" keeps Ann
    EXPECT_EQ(ProfileNames(), (Names{"Ann", "Bob", "Cleo"}));

    DeleteRow(1, true);
    EXPECT_EQ(ProfileNames(), (Names{"Bob", "Cleo"}));
    EXPECT_EQ(CurrentProfile(), "Bob");
    EXPECT_EQ(List().GetSelectedIndex(), 1);

    Click(50, RowY(1));
    Click(350, 120);
    // The question names the player.
    EXPECT_EQ(Widget("GS_QueryDeleteProfile", "label_user_profile_name")->GetProperty("text_utf8").ToText(), "Bob");
    Click(350, 320);
    EXPECT_EQ(ProfileNames(), Names{"Cleo"});
    EXPECT_EQ(CurrentProfile(), "Cleo");
    EXPECT_EQ(Screen<TGameScreenUserProfiles>("GS_UserProfiles").GetSelectedName(), "Cleo");
    EXPECT_EQ(SavedCurrent(), "Cleo");
    EXPECT_EQ(Stack(), (Names{"menu", "GS_UserProfiles"}));
}

TEST_F(UserProfilesTest, DeletingTheLastPlayerAsksForANewOneWhoCannotBeRefused)
{
    ShowList({"Ann"}, "Ann");
    // The first row opens the new player; with it chosen, the delete button does nothing.
    Click(50, RowY(0));
    ASSERT_EQ(Stack(), (Names{"menu", "GS_UserProfiles", "GS_NewUser"}));
    Key(VK_ESCAPE, u'\x1b');
    Click(350, 120);
    EXPECT_EQ(Stack(), (Names{"menu", "GS_UserProfiles"}));

    DeleteRow(1, true);
    EXPECT_TRUE(ProfileNames().empty());
    EXPECT_EQ(CurrentProfile(), "");
    EXPECT_EQ(Rows(), Names{NewProfileCaption()});
    EXPECT_EQ(SavedCurrent(), "<none>");
    ASSERT_EQ(Stack(), (Names{"menu", "GS_UserProfiles", "GS_NewUser"}));
    EXPECT_FALSE(Widget("GS_NewUser", "button_cancel")->GetEnabled());
    Key(VK_ESCAPE, u'\x1b');
    EXPECT_EQ(Stack().back(), "GS_NewUser");
    Type("Dan");
    Key(VK_RETURN, u'\r');
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(CurrentProfile(), "Dan");
}

} // namespace
} // namespace glint::test
