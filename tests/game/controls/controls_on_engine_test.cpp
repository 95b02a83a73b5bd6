// The controls on the real engine, the real game object and real game screens: mouse and key
// messages pushed into the headless window reach them as they reach them in the program.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "engine/foundation/utf.h"
#include "game/controls/button_control.h"
#include "game/controls/edit_control.h"
#include "game/controls/track_bar_control.h"
#include "game/core/game.h"
#include "game/core/game_screen.h"
#include "support/engine_harness.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_resources.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// The attributes go into the opening tag as they are, so a caller passes whole name="value" pairs
// with nothing escaped. A button is 100 by 40, which puts its centre 50 right of and 20 below the
// given corner: the clicks in the tests are worked out that way.
std::string Button(std::string_view name, int left, int top, std::string_view attributes)
{
    return R"(<widget type="ButtonControl" name=")" + std::string(name) + R"(" visible="yes" mousestop="yes" enabled="yes"
                    anchor_left=")" + std::to_string(left) + R"(" anchor_top=")" + std::to_string(top) +
           R"(" width="100" height="40" )" + std::string(attributes) + R"(>
              <widgets>
                <widget type="scene_sprite" name="image_normal" width="100" height="40" color="$FF204060"/>
                <widget type="scene_sprite" name="image_selected" width="100" height="40" color="$FFE0C040"/>
              </widgets>
            </widget>)";
}

// The menu: a button that shows the second screen, one that opens a page, an edit (the first
// tab stop) and a track bar; the second screen: a button that closes it.
const std::string kScreens = R"(<gamescreens>
    <gamescreen type="GameScreen" name="menu"><window><widgets>)" +
                             Button("button_play", 100, 100, R"(actiontype="showgamescreen" gamescreenname="second")") +
                             Button("button_web", 100, 160, R"(actiontype="url" url="https://example.org/glintmarsh")") +
                             Button("button_bad", 100, 220, R"(actiontype="url" url="file:///etc/passwd")") + R"(
      <widget type="EditControl" name="name" visible="yes" mousestop="yes" enabled="yes" tabstop="yes" anchor_left="300"
              anchor_top="100" width="200" height="30" max="8">
        <widgets>
          <widget type="text_widget" name="text" visible="yes" anchor_left="5" anchor_top="5" width="190" height="16"
                  resourcename="font"/>
          <widget type="scene_sprite" name="cursor" anchor_left="5" anchor_top="3" width="2" height="20"/>
        </widgets>
      </widget>
      <widget type="TrackBarControl" name="volume" visible="yes" mousestop="yes" enabled="yes" anchor_left="10"
              anchor_top="300" width="300" height="30" max="100" frequency="10">
        <widgets>
          <widget type="group_widget" name="image_slider" visible="yes">
            <widgets><widget type="scene_sprite" name="image_slidernormal" visible="yes" width="28" height="30"/></widgets>
          </widget>
        </widgets>
      </widget>
    </widgets></window></gamescreen>
    <gamescreen type="GameScreen" name="second"><window><widgets>)" +
                             Button("button_back", 300, 300, R"(actiontype="closegamescreen")") + R"(
    </widgets></window></gamescreen>
  </gamescreens>)";

// Each test gets a freshly started engine with the menu already on the stack. The lookups cast to
// references, so a screen or control of the wrong type throws std::bad_cast instead of handing
// back a null.
class ControlsOnEngineTest : public EngineTest {
protected:
    // The order matters: the widget types, the resources and the game's ini file are in place
    // before Start, and the font is added to the engine after it. A failed Start is only recorded
    // by EXPECT_TRUE, since an ASSERT cannot return out of a constructor.
    ControlsOnEngineTest()
    {
        RegisterSceneWidgets();
        RegisterTestResources();
        WriteEnciphered("data/ini/glintmarsh.ini",
                        R"(<?xml version="1.0" encoding="UTF-8"?><game type="Game" name="test" maings="menu">)" + kScreens +
                            "</game>");
        EXPECT_TRUE(Start());
        Engine().ApplySettings();
        // The font holds just the Latin letters, the space and the three Cyrillic letters of
        // "Жан". An edit refuses a character its font lacks, so new typed text in these tests may
        // need more glyphs here.
        AddCellFont(Engine(), "font", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz \u0416\u0430\u043d", 9, 16);
        Frames(2);
    }

    void Frames(int count)
    {
        // The wait is for frames counted by the window, not for a number of idle steps. The guard
        // ends the loop after 100000 steps if no frames come; it returns without reporting that.
        const std::uint64_t target = Window().FrameCount() + static_cast<std::uint64_t>(count);
        for (int guard = 0; Window().FrameCount() < target && guard < 100000; ++guard) Engine().IdleStep();
    }
    TGame& TheGame() { return dynamic_cast<TGame&>(*Engine().GetGame()); }
    TGameScreen& Screen(std::string_view name)
    {
        return dynamic_cast<TGameScreen&>(*TheGame().GetGameScreens()->GetScreen(TVariant(name)));
    }
    template <class C>
    C& Control(std::string_view screen, std::string_view name)
    {
        return dynamic_cast<C&>(*Screen(screen).FindWidget(name));
    }
    // Names from the bottom of the stack to the top: {"menu", "second"} means that the second
    // screen lies over the menu.
    Names Stack()
    {
        Names names;
        IGSCollection* stack = TheGame().GetScreenStack();
        for (int i = 0; i < stack->GetCount(); ++i) names.push_back(stack->GetScreen(TVariant(i))->GetName());
        return names;
    }
    void ClickAt(int32_t x, int32_t y)
    {
        // The click is only queued here; the frames that follow let the engine take it before the
        // caller checks anything.
        Window().PushClick(x, y);
        Frames(2);
    }
};

TEST_F(ControlsOnEngineTest, TheMenuButtonShowsTheSecondScreenAndItsBackButtonClosesIt)
{
    ASSERT_EQ(Stack(), Names{"menu"});
    // 150,120 is the centre of button_play, which covers 100 to 200 across and 100 to 140 down.
    // Moving there without a press must already swap in the selected picture.
    Window().PushMouseMove(150, 120);
    Frames(2);
    EXPECT_TRUE(Control<TButtonControl>("menu", "button_play").GetHover());
    EXPECT_TRUE(Screen("menu").FindWidget("button_play/image_selected")->GetVisible());

    ClickAt(150, 120);
    EXPECT_EQ(Stack(), (Names{"menu", "second"}));
    // The menu below hears no click meanwhile: only the top screen takes the mouse.
    ClickAt(150, 120);
    EXPECT_EQ(Stack(), (Names{"menu", "second"}));

    // The centre of button_back, placed at 300,300 on the second screen.
    ClickAt(350, 320);
    EXPECT_EQ(Stack(), Names{"menu"});
    // The same button works again after the close, so the second screen can be shown more than
    // once.
    ClickAt(150, 120);
    EXPECT_EQ(Stack(), (Names{"menu", "second"}));
}

TEST_F(ControlsOnEngineTest, OnlyAWebAddressReachesTheOpener)
{
    // The centre of button_bad, 20 below its top of 220. The refusal is checked from three sides:
    // nothing opened, the window not minimized, and a line in the log.
    ClickAt(150, 240);
    EXPECT_TRUE(Window().DocumentsOpened().empty());
    EXPECT_FALSE(Window().IsMinimized());
    EXPECT_TRUE(m_log.Contains("\"file:///etc/passwd\" refused"));
    // The centre of button_web, whose top is 160. Here the address reaches the opener and the
    // window is minimized.
    ClickAt(150, 180);
    EXPECT_EQ(Window().DocumentsOpened(), Names{"https://example.org/glintmarsh"});
    EXPECT_TRUE(Window().IsMinimized());
}

TEST_F(ControlsOnEngineTest, TypedTextReachesTheFocusedEdit)
{
    // The edit is the screen's first tab stop: it has the focus from the show on.
    TEditControl& edit = Control<TEditControl>("menu", "name");
    ASSERT_TRUE(edit.GetFocused());
    Window().PushText("Жан Ann");
    // The caret goes from 7 to 6, so the backspace takes out the first "n" of the last two and
    // leaves "Жан An" with the caret at 5. Return changes nothing. Then "x" and "y" fill the text
    // to 8 units and "z" is dropped.
    Window().PushKeyPress(VK_LEFT);
    Window().PushKeyPress(VK_BACK, u'\b');
    Window().PushKeyPress(VK_RETURN, u'\r');
    Window().PushText("xyz"); // at the caret, and past the maximum of 8 nothing
    Frames(2);
    EXPECT_EQ(edit.GetTextUtf8(), "Жан Axyn");
    EXPECT_TRUE(Screen("menu").FindWidget("name/cursor")->GetVisible());
}

TEST_F(ControlsOnEngineTest, ADragPastTheWindowsLeftEdgeTakesTheTrackBarToItsMinimum)
{
    TTrackBarControl& volume = Control<TTrackBarControl>("menu", "volume");
    volume.SetPosition(50);
    // The slider is 28 wide on a bar of 300, so it travels 272 pixels, and position 50 of 100 puts
    // it 136 from the bar's left edge at 10. Adding 14 presses it in its middle. A bare
    // button-down is sent because a click would also release it.
    Window().PushMessage({WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(10 + 136 + 14, 315)});
    Window().PushMouseMove(250, 315, MK_LBUTTON);
    Frames(2);
    // The pointer moved 90 to the right, from 160 to 250, so the slider stands at 136 + 90 = 226
    // of 272. That is about 83, and the nearest multiple of the frequency of 10 is 80.
    EXPECT_EQ(volume.GetPosition(), 80);
    // Captured, the pointer leaves the window: its words wrap, the point is read signed.
    Window().PushMouseMove(-40, 315, MK_LBUTTON);
    Frames(2);
    // Read as unsigned, -40 would be 65496 and would push the slider to its maximum instead.
    EXPECT_EQ(volume.GetPosition(), 0);
    // The release also happens outside the window; it must still end the capture and leave the
    // position alone.
    Window().PushMessage({WM_LBUTTONUP, 0, MakeMouseLParam(-40, 315)});
    Frames(2);
    EXPECT_FALSE(Screen("menu").GetCapture());
    EXPECT_EQ(volume.GetPosition(), 0);
}

} // namespace
} // namespace glint::test
