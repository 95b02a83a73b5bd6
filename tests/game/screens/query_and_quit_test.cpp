// The question dialogs (texts from the show params, the pressed button's name as the answer,
// the player's name in the delete question) and the quit question, which is also the close
// query: it ends the program, goes back, or ends it when a screen above it closes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/params.h"
#include "game/screens/screens_fixture.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// Wraps each value as a text variant. The caller has to keep the returned Ref in a local while it
// hands params.Get() to ShowGameScreen, since that passes only a bare pointer.
Ref<IParamCollection> Params(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Ref<IParamCollection> params = NewParams();
    for (const auto& [name, value] : values) params->SetValue(name, TVariant(value));
    return params;
}

class QueryDialogTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // Buttons are 100 x 40, so "button_yes" covers x 100 to 200 and "button_no" x 300 to 400,
        // both y 300 to 340. The clicks at (150, 320) and (350, 320) below hit the middle of each.
        const std::string buttons = ButtonXml("button_yes", 100, 300) + ButtonXml("button_no", 300, 300);
        StartGame(R"(maings="menu")",
                  "<gamescreens>" + ScreenXml("test_base_screen", "menu", "") +
                      ScreenXml("GameScreenQueryDialog", "GS_Query", TextXml("title", 0, 0) + TextXml("text", 0, 40) + buttons) +
                      ScreenXml("GameScreenQueryDeleteProfile", "GS_QueryDeleteProfile",
                                TextXml("title", 0, 0) + TextXml("label_user_profile_name", 0, 40) + buttons) +
                      "</gamescreens>");
    }
    std::string Text(std::string_view screen, std::string_view widget)
    {
        return Widget(screen, widget)->GetProperty("text_utf8").ToText();
    }
    TBaseScreen& Menu() { return Screen<TBaseScreen>("menu"); }
};

TEST_F(QueryDialogTest, TheParamsFillTheWidgetsOfTheirNamesAndThePressedButtonIsTheAnswer)
{
    // "nowhere" matches no widget of the screen; showing it must succeed all the same.
    Ref<IParamCollection> params = Params({{"title", "Quit?"}, {"text", "Really?"}, {"nowhere", "x"}});
    ASSERT_TRUE(Game().ShowGameScreen("GS_Query", params.Get()));
    Frames(1);
    EXPECT_EQ(Text("GS_Query", "title"), "Quit?");
    EXPECT_EQ(Text("GS_Query", "text"), "Really?");
    Click(350, 320);
    EXPECT_EQ(Stack(), Names{"menu"});
    ASSERT_EQ(Menu().closed.size(), 1u);
    // Comparing the whole map also proves that the answer holds nothing besides "Button".
    EXPECT_EQ(Menu().closed[0].result, (std::map<std::string, std::string>{{"Button", "button_no"}}));

    ASSERT_TRUE(Game().ShowGameScreen("GS_Query", nullptr));
    Frames(1);
    EXPECT_EQ(Text("GS_Query", "title"), "Quit?"); // no params: the texts stay
    Click(150, 320);
    // The menu's list grows over both rounds, so the second answer is at index 1.
    ASSERT_EQ(Menu().closed.size(), 2u);
    EXPECT_EQ(Menu().closed[1].result.at("Button"), "button_yes");
}

TEST_F(QueryDialogTest, TheDeleteQuestionNamesThePlayerAndForgetsHimWithoutOne)
{
    Ref<IParamCollection> params = Params({{"user_name", "Ann"}, {"title", "Delete?"}});
    ASSERT_TRUE(Game().ShowGameScreen("GS_QueryDeleteProfile", params.Get()));
    Frames(1);
    EXPECT_EQ(Text("GS_QueryDeleteProfile", "label_user_profile_name"), "Ann");
    EXPECT_EQ(Text("GS_QueryDeleteProfile", "title"), "Delete?");
    Click(150, 320);
    ASSERT_TRUE(Game().ShowGameScreen("GS_QueryDeleteProfile", nullptr));
    Frames(1);
    // Unlike the title of the plain question, the name label is emptied when no params come, so a
    // name from an earlier showing can't stand in a later question.
    EXPECT_EQ(Text("GS_QueryDeleteProfile", "label_user_profile_name"), "");
    Click(350, 320);
    ASSERT_EQ(Menu().closed.size(), 2u);
    EXPECT_EQ(Menu().closed[1].result.at("Button"), "button_no");
}

class QuitTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // closequerygs names the screen that a close request of the window brings up; without it
        // the first test would have no question to answer.
        StartGame(R"(maings="menu" closequerygs="GS_Quit")",
                  "<gamescreens>" + ScreenXml("test_base_screen", "menu", "") +
                      ScreenXml("GameScreenQuit", "GS_Quit",
                                ButtonXml("button_exit", 100, 300) + ButtonXml("button_cancel", 300, 300)) +
                      ScreenXml("test_base_screen", "GS_Above", "") + "</gamescreens>");
    }
    // The end of the program is seen from outside, by the window having been destroyed at least
    // once.
    bool Ended() { return Window().DestroyCount() > 0; }
};

TEST_F(QuitTest, TheCloseButtonAsksAndCancelGoesBackAndExitEndsTheProgram)
{
    Window().PushClose();
    Frames(1);
    ASSERT_EQ(Stack(), (Names{"menu", "GS_Quit"}));
    // The middle of "button_cancel"; the question leaves the stack and the window stays.
    Click(350, 320);
    EXPECT_EQ(Stack(), Names{"menu"});
    EXPECT_FALSE(Ended());

    Window().PushClose();
    Frames(1);
    ASSERT_EQ(Stack(), (Names{"menu", "GS_Quit"}));
    // Click() is not used here because it goes on to Frames(2), which waits for two more presented
    // frames. A destroyed window need not present any, and the wait would then run on to its guard
    // of 100000 steps.
    Window().PushClick(150, 320);
    Steps(10);
    EXPECT_TRUE(Ended());
}

TEST_F(QuitTest, AScreenClosingAboveTheQuitQuestionEndsTheProgram)
{
    ASSERT_TRUE(Game().ShowGameScreen("GS_Quit", nullptr));
    ASSERT_TRUE(Game().ShowGameScreen("GS_Above", nullptr));
    Frames(1);
    // Being shown and then covered must not end anything, so the end checked below can only come
    // from the closing of "GS_Above".
    EXPECT_FALSE(Ended());
    ASSERT_TRUE(Game().CloseGameScreen(&Screen("GS_Above"), nullptr));
    Steps(10);
    EXPECT_TRUE(Ended());
}

} // namespace
} // namespace glint::test
