// The new player's screen: a typed name confirmed by button or Enter becomes a stored, current
// profile and the result handed down; names that are empty, blank or taken bring up the
// question and are never stored; cancel by button or Escape, refused while a player is
// necessary.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "engine/services/params.h"
#include "engine/services/product.h"
#include "engine/services/user_store.h"
#include "game/records/user_profiles.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/screens_fixture.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// The menu and the question are plain test screens around the real GS_NewUser. The menu, lying
// below it, records each close with its result, and that is how the tests tell a confirmed name
// from a cancel.
class NewUserTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The tests click by position: (150, 220) falls on button_ok, placed at (100, 200), and
        // (350, 220) on button_cancel, placed at (300, 200). Moving a button here means moving
        // those clicks.
        StartGame(R"(maings="menu")",
                  "<gamescreens>" + ScreenXml("test_base_screen", "menu", "") +
                      ScreenXml("GameScreenNewUser", "GS_NewUser",
                                EditXml("edit_name", 100, 100) + ButtonXml("button_ok", 100, 200) +
                                    ButtonXml("button_cancel", 300, 200)) +
                      ScreenXml("test_base_screen", "GS_QueryNotUniqueName", "") + "</gamescreens>");
        ASSERT_EQ(Stack(), Names{"menu"});
    }
    // Opens the screen with a single param and runs a frame before any input. A failed ASSERT in
    // here ends only this helper, not the test that called it.
    void ShowWith(std::string_view name, std::string_view value)
    {
        Ref<IParamCollection> params = NewParams();
        params->SetValue(name, TVariant(value));
        ASSERT_TRUE(Game().ShowGameScreen("GS_NewUser", params.Get()));
        Frames(1);
    }
    TBaseScreen& Menu() { return Screen<TBaseScreen>("menu"); }
};

TEST_F(NewUserTest, ATypedNameConfirmedBecomesTheCurrentStoredProfileAndTheResult)
{
    ASSERT_TRUE(Game().ShowGameScreen("GS_NewUser", nullptr));
    Frames(1);
    Type("Ann");
    EXPECT_EQ(Screen<TGameScreenNewUser>("GS_NewUser").GetEnteredName(), "Ann");
    Click(150, 220);
    EXPECT_EQ(Stack(), Names{"menu"});
    ASSERT_EQ(Menu().closed.size(), 1u);
    EXPECT_EQ(Menu().closed[0].name, "GS_NewUser");
    // The whole map is compared, so user_name must be the only entry handed down.
    EXPECT_EQ(Menu().closed[0].result, (std::map<std::string, std::string>{{"user_name", "Ann"}}));
    EXPECT_EQ(ProfileNames(), Names{"Ann"});
    EXPECT_EQ(CurrentProfile(), "Ann");
    // The player's file holds the new player, whichever screen opened this one.
    TStoreLoad saved = LoadUserStore(kProfileFile, kProfileKey);
    ASSERT_TRUE(saved.root);
    EXPECT_NE(saved.root->GetXML().find("Ann"), std::string::npos);
}

TEST_F(NewUserTest, EnterConfirmsTrimmedAndEscapeCancels)
{
    ShowWith("user_name", "  Bob  ");
    // The name handed in is shown with its blanks; trimming happens on confirming, so the result
    // below is "Bob".
    EXPECT_EQ(Widget("GS_NewUser", "edit_name")->GetProperty("value").ToText(), "  Bob  ");
    Key(VK_RETURN, u'\r');
    EXPECT_EQ(Stack(), Names{"menu"});
    ASSERT_EQ(Menu().closed.size(), 1u);
    EXPECT_EQ(Menu().closed[0].result.at("user_name"), "Bob");

    ASSERT_TRUE(Game().ShowGameScreen("GS_NewUser", nullptr));
    Frames(1);
    // A second show starts from an empty name.
    EXPECT_EQ(Widget("GS_NewUser", "edit_name")->GetProperty("value").ToText(), "");
    Type("Carl");
    Key(VK_ESCAPE, u'\x1b');
    EXPECT_EQ(Stack(), Names{"menu"});
    ASSERT_EQ(Menu().closed.size(), 2u);
    // A cancel closes without a result, and the typed "Carl" leaves no profile behind.
    EXPECT_FALSE(Menu().closed[1].withResult);
    EXPECT_EQ(ProfileNames(), Names{"Bob"});

    ASSERT_TRUE(Game().ShowGameScreen("GS_NewUser", nullptr));
    Frames(1);
    Click(350, 220);
    EXPECT_EQ(Stack(), Names{"menu"});
}

TEST_F(NewUserTest, EmptyBlankAndTakenNamesBringUpTheQuestionAndAreNeverStored)
{
    ASSERT_TRUE(Game().GetUserProfiles()->FindOrCreateProfile("Ann"));
    // A name beginning with a letter outside ASCII: its capital form in the list below must count
    // as the same name.
    ASSERT_TRUE(Game().GetUserProfiles()->FindOrCreateProfile("\u00e5sa"));
    // "ANN " is taken only once it is both trimmed and compared without case; the first two names
    // have nothing left after trimming.
    for (const char* name : {"", "   ", "ann", "ANN ", "\u00c5SA", "\u00e5sa"}) {
        ShowWith("user_name", name);
        Key(VK_RETURN, u'\r');
        EXPECT_EQ(Stack(), (Names{"menu", "GS_NewUser", "GS_QueryNotUniqueName"})) << "[" << name << "]";
        // Closing the question uncovers GS_NewUser with the refused name still in it, so the
        // button can ask about the same name again.
        ASSERT_TRUE(Game().CloseGameScreen(&Screen("GS_QueryNotUniqueName"), nullptr));
        Click(150, 220); // the button asks again
        EXPECT_EQ(Stack(), (Names{"menu", "GS_NewUser", "GS_QueryNotUniqueName"})) << "[" << name << "]";
        ASSERT_TRUE(Game().CloseGameScreen(&Screen("GS_QueryNotUniqueName"), nullptr));
        // Escape returns to the menu, so that the next name starts from the same stack.
        Key(VK_ESCAPE, u'\x1b');
        EXPECT_EQ(Stack(), Names{"menu"});
    }
    EXPECT_EQ(ProfileNames(), (Names{"Ann", "\u00e5sa"}));
    // Each of the six rounds ended in a cancel, so no close may carry a result.
    for (const TBaseScreen::TClosed& closed : Menu().closed) EXPECT_FALSE(closed.withResult);
}

TEST_F(NewUserTest, ANecessaryPlayerCannotBeLeftByEscapeOrTheDisabledCancel)
{
    // The param's presence alone forbids cancelling; even the value "no" does.
    ShowWith("Necessary", "no"); // whatever the value
    EXPECT_FALSE(Screen<TGameScreenNewUser>("GS_NewUser").GetCancelAllowed());
    EXPECT_FALSE(Widget("GS_NewUser", "button_cancel")->GetEnabled());
    // Both ways out are tried before the stack is checked: Escape must be refused as well as the
    // disabled button.
    Key(VK_ESCAPE, u'\x1b');
    Click(350, 220);
    EXPECT_EQ(Stack(), (Names{"menu", "GS_NewUser"}));
    // Confirming a name stays possible and is the way out here.
    Type("Dora");
    Click(150, 220);
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_EQ(CurrentProfile(), "Dora");

    // Shown again without it, cancel is back.
    ASSERT_TRUE(Game().ShowGameScreen("GS_NewUser", nullptr));
    Frames(1);
    EXPECT_TRUE(Widget("GS_NewUser", "button_cancel")->GetEnabled());
}

} // namespace
} // namespace glint::test
