/*
 * Drives a button through a test screen with scripted pointer moves and mouse messages and
 * compares the outcome with tables of expected results: the child images shown, the click cues,
 * the events sent and the calls made on a recording game. ButtonXml builds the element, Place puts
 * the button into the root, and frames or mouse messages then work on it through the screen. Table
 * tests delete the button by name at the end of a round, so that the next round meets a fresh one.
 * Engine, game and log collect their entries in lists that have to be emptied before the step
 * whose entries are counted.
 */
#include "game/controls/button_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"

namespace glint::test {
namespace {

// A button at 10,10 of 100x40 with the three state images and its click cue; the attributes
// are added to the button's element.
std::string ButtonXml(std::string_view attributes, bool withDisabledImage = true)
{
    // The attributes go inside the opening tag, so a caller can pass several at once. The selected
    // and disabled images carry no visible attribute: when a test finds one of them visible, the
    // button has switched it on.
    return std::string(R"(<widget type="ButtonControl" name="button" visible="yes" mousestop="yes" anchor_left="10"
                    anchor_top="10" width="100" height="40" )") +
           std::string(attributes) + R"(>
          <sounds><sound name="sound_buttonclick" resourcename="click"/></sounds>
          <widgets>
            <widget type="scene_sprite" name="image_normal" visible="yes" width="100" height="40"/>
            <widget type="scene_sprite" name="image_selected" width="100" height="40"/>)" +
           (withDisabledImage ? R"(<widget type="scene_sprite" name="image_disabled" width="100" height="40"/>)" : "") +
           R"(
            <widget type="scene_sprite" name="caption" visible="yes" z="1" width="100" height="40"/>
          </widgets>
        </widget>)";
}

// The screen is a constructor parameter so that a derived fixture can run the same setup on
// another kind of screen.
class ButtonTest : public ControlTest {
protected:
    explicit ButtonTest(Ref<TControlScreen> testScreen = Create<TControlScreen>()) : ControlTest(std::move(testScreen))
    {
        // The base and the members are constructed before this body runs, so the screen receives
        // the address of a finished game object.
        screen->game = &game;
    }

    TRecordingGame game;
};

TEST_F(ButtonTest, ShowsTheImageOfItsState)
{
    struct Case {
        const char* name;
        std::string xml;
        bool hover;
        Names shown;
        int state;
    };
    // State 0 is normal, 1 is selected and 2 is disabled. Without an enabled attribute the button
    // is disabled, and that outranks the pointer being over it. The last case lacks the disabled
    // image: the normal one stands in for it, while the state still reads 2.
    const Case cases[] = {
        {"enabled", ButtonXml(R"(enabled="yes")"), false, {"image_normal", "caption"}, 0},
        {"enabled, pointer over it", ButtonXml(R"(enabled="yes")"), true, {"image_selected", "caption"}, 1},
        {"no enabled attribute", ButtonXml(""), false, {"image_disabled", "caption"}, 2},
        {"disabled, pointer over it", ButtonXml(""), true, {"image_disabled", "caption"}, 2},
        {"disabled without its image", ButtonXml("", false), false, {"image_normal", "caption"}, 2},
    };
    for (const Case& c : cases) {
        const Ref<TButtonControl> button = Place<TButtonControl>(c.xml);
        // The button spans x 10 to 110, so 50 is over it and 500 is beside it.
        PointerAt(c.hover ? 50 : 500, 30);
        Frame();
        EXPECT_EQ(VisibleChildren(*button), c.shown) << c.name;
        EXPECT_EQ(button->GetImageState(), c.state) << c.name;
        root->GetWidgets()->Delete(TVariant("button"));
    }
}

TEST_F(ButtonTest, HoverFollowsThePointerAndRedraws)
{
    const Ref<TButtonControl> button = Place<TButtonControl>(ButtonXml(R"(enabled="yes")"));
    Frame();
    // The right and bottom edges belong to the button.
    for (const TPoint point : {TPoint{110, 50}, TPoint{10, 10}, TPoint{60, 30}}) {
        PointerAt(point.x, point.y);
        Frame();
        EXPECT_TRUE(button->GetHover()) << point.x << "," << point.y;
    }
    // Emptied here so that the check after EndFrame sees what this change of hover posts, not what
    // earlier frames left.
    screen->posted.clear();
    // One past the right edge, which is 10 + 100 = 110.
    PointerAt(111, 30);
    // Update and EndFrame are called separately instead of a whole frame, so that the redraw flag
    // can be read between them.
    button->Update(0);
    EXPECT_FALSE(button->GetHover());
    EXPECT_TRUE(button->GetNeedRedraw());
    EXPECT_EQ(VisibleChildren(*button), (Names{"image_normal", "caption"}));
    button->EndFrame(false, false);
    EXPECT_FALSE(screen->posted.empty());

    // Disabled while the pointer is over it, then enabled again.
    PointerAt(60, 30);
    Frame();
    // No frame runs between these calls: changing the enabled flag has to switch the image by
    // itself. The hover outlasts the disabled time, so enabling brings back the selected image and
    // not the normal one.
    button->SetEnabled(false);
    EXPECT_EQ(VisibleChildren(*button), (Names{"image_disabled", "caption"}));
    button->SetEnabled(true);
    EXPECT_EQ(VisibleChildren(*button), (Names{"image_selected", "caption"}));
}

// Scripted presses and releases: the image state after them, the cues played, the events sent
// and whether the capture is still held.
TEST_F(ButtonTest, PressAndReleaseTable)
{
    struct Step {
        uint32_t message;
        int32_t x, y;
        bool handled;
    };
    struct Case {
        const char* name;
        const char* attributes;
        std::vector<Step> steps;
        size_t sounds;
        std::vector<TSentEvent> events;
    };
    // A press that is taken plays the cue once and a release inside plays it again, so a full
    // click counts 2 and a release outside counts 1. That outside release is still handled,
    // because the button holds the capture, but it sends no event. The point 109,49 is just within
    // the edges at 110 and 50.
    const Case cases[] = {
        {"left press and release inside",
         R"(enabled="yes")",
         {{WM_LBUTTONDOWN, 50, 30, true}, {WM_LBUTTONUP, 50, 30, true}},
         2,
         {{"button", 1}}},
        {"released outside",
         R"(enabled="yes")",
         {{WM_LBUTTONDOWN, 50, 30, true}, {WM_MOUSEMOVE, 300, 300, false}, {WM_LBUTTONUP, 300, 300, true}},
         1,
         {}},
        {"dragged out and back in",
         R"(enabled="yes")",
         {{WM_LBUTTONDOWN, 50, 30, true}, {WM_LBUTTONUP, 109, 49, true}},
         2,
         {{"button", 1}}},
        {"right button", R"(enabled="yes")", {{WM_RBUTTONDOWN, 50, 30, false}, {WM_RBUTTONUP, 50, 30, false}}, 0, {}},
        {"middle button", R"(enabled="yes")", {{WM_MBUTTONDOWN, 50, 30, false}, {WM_MBUTTONUP, 50, 30, false}}, 0, {}},
        {"a release without a press", R"(enabled="yes")", {{WM_LBUTTONUP, 50, 30, false}}, 0, {}},
        {"disabled", "", {{WM_LBUTTONDOWN, 50, 30, false}, {WM_LBUTTONUP, 50, 30, false}}, 0, {}},
        {"double click", R"(enabled="yes")", {{WM_LBUTTONDBLCLK, 50, 30, false}}, 0, {}},
    };
    for (const Case& c : cases) {
        const Ref<TButtonControl> button = Place<TButtonControl>(ButtonXml(c.attributes));
        // Cues from the previous round would otherwise add to this count.
        engine->sounds.clear();
        for (const Step& step : c.steps) EXPECT_EQ(Mouse(step.message, step.x, step.y), step.handled) << c.name;
        // The count constructor repeats the cue name: for 2 sounds the expected list is click,
        // click.
        EXPECT_EQ(engine->sounds, Names(c.sounds, "click")) << c.name;
        EXPECT_EQ(TakeEvents(), c.events) << c.name;
        EXPECT_FALSE(screen->GetCapture()) << c.name;
        EXPECT_FALSE(button->GetPressed()) << c.name;
        EXPECT_FALSE(button->GetFocused()) << c.name; // a click does not take the focus
        root->GetWidgets()->Delete(TVariant("button"));
    }
}

TEST_F(ButtonTest, APressHoldsTheCaptureUntilTheRelease)
{
    const Ref<TButtonControl> button = Place<TButtonControl>(ButtonXml(R"(enabled="yes")"));
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 50, 30));
    EXPECT_EQ(screen->GetCapture(), Ref<IWidget>(button));
    EXPECT_TRUE(button->GetPressed());
    // Losing the capture ends the press: the release then does nothing.
    screen->ReleaseCapture();
    // The button is not told directly: giving up the capture on the screen has to reach it and
    // clear its pressed flag.
    EXPECT_FALSE(button->GetPressed());
    EXPECT_FALSE(Mouse(WM_LBUTTONUP, 50, 30));
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ButtonTest, ActionsByType)
{
    struct Case {
        const char* name;
        const char* attributes;
        Names addresses;
        Names gameCalls;
        std::vector<TSentEvent> events;
    };
    // A click without a known action type sends event 1; a known type replaces that event, even
    // when it can do nothing for want of a screen name. Types match in either case. In the params
    // example, names arrive in capitals, the spaces around the equals sign are gone, and the part
    // without an equals sign is dropped: "\level = 3\mode = x\broken" gives LEVEL=3 MODE=x.
    const Case cases[] = {
        {"plain click", "", {}, {}, {{"button", 1}}},
        {"unknown type", R"(actiontype="launch")", {}, {}, {{"button", 1}}},
        {"url", R"(actiontype="url" url="https://example.org/glintmarsh")", {"https://example.org/glintmarsh"}, {}, {}},
        {"url in capitals", R"(actiontype="URL" url="http://example.org")", {"http://example.org"}, {}, {}},
        {"showgamescreen",
         R"(actiontype="showgamescreen" gamescreenname="GS_Options")",
         {},
         {"show GS_Options"},
         {}},
        {"showgamescreen with params",
         R"(actiontype="ShowGameScreen" gamescreenname="GS_Game" GSParams="\level = 3\mode = x\broken")",
         {},
         {"show GS_Game LEVEL=3 MODE=x"},
         {}},
        {"showgamescreen without a screen name", R"(actiontype="showgamescreen")", {}, {}, {}},
        // The test screen is not a game screen: nothing closes.
        {"closegamescreen from a handler that is not a screen", R"(actiontype="closegamescreen")", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const Ref<TButtonControl> button = Place<TButtonControl>(ButtonXml(std::string(R"(enabled="yes" )") + c.attributes));
        engine->addresses.clear();
        game.calls.clear();
        (void)Click(50, 30);
        EXPECT_EQ(engine->addresses, c.addresses) << c.name;
        EXPECT_EQ(game.calls, c.gameCalls) << c.name;
        EXPECT_EQ(TakeEvents(), c.events) << c.name;
        root->GetWidgets()->Delete(TVariant("button"));
    }
}

TEST_F(ButtonTest, RefusesAddressesThatAreNotWebPages)
{
    // The addresses fail in different ways: another scheme, no host after the scheme, a space
    // inside, a character before the scheme, or no text at all.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "https://",
                                "http://example.org/a b", "-http://example.org", ""}) {
        const Ref<TButtonControl> button =
            Place<TButtonControl>(ButtonXml(std::string(R"(enabled="yes" actiontype="url" url=")") + address + "\""));
        // Loading the button may log too; emptying the log here leaves just the lines of the
        // click.
        log.ClearLines();
        (void)Click(50, 30);
        EXPECT_TRUE(engine->addresses.empty()) << address;
        // A refusal leaves exactly one line in the log, for the empty address as well, and does
        // not fall back to the plain click event.
        EXPECT_EQ(log.Lines().size(), 1u) << address;
        EXPECT_TRUE(TakeEvents().empty()) << address;
        root->GetWidgets()->Delete(TVariant("button"));
    }
}

TEST_F(ButtonTest, SavesItsActionAttributesWhenSet)
{
    const Ref<TButtonControl> bare = LoadControl<TButtonControl>(R"(<widget type="ButtonControl" name="b"/>)");
    const Ref<IHierStorage> bareSaved = SaveWidget(*bare);
    // An attribute that was not given must be absent from the saved element, not written as an
    // empty one.
    for (const char* name : {"actiontype", "GSParams", "gamescreenname", "url", "file_to_run"})
        EXPECT_FALSE(Attribute(bareSaved.Get(), name)) << name;

    const Ref<TButtonControl> full = LoadControl<TButtonControl>(
        R"(<widget type="ButtonControl" name="b" actiontype="ShowGameScreen" GSParams="\a=1" gamescreenname="GS_X"
                   url="http://x" file_to_run="readme.txt"/>)");
    const Ref<IHierStorage> saved = SaveWidget(*full);
    // The action type is saved in lower case whatever its spelling in the source, while the other
    // values come back as they were written.
    EXPECT_EQ(Attribute(saved.Get(), "actiontype"), "showgamescreen");
    EXPECT_EQ(Attribute(saved.Get(), "GSParams"), "\\a=1");
    EXPECT_EQ(Attribute(saved.Get(), "gamescreenname"), "GS_X");
    EXPECT_EQ(Attribute(saved.Get(), "url"), "http://x");
    EXPECT_EQ(Attribute(saved.Get(), "file_to_run"), "readme.txt");
}

// Runs the button on a screen that is itself a game screen, which is what the closing action needs
// to find.
class ButtonOnGameScreenTest : public ButtonTest {
protected:
    // The name set here is what the recorded close call reports.
    ButtonOnGameScreenTest() : ButtonTest(Create<TControlGameScreen>()) { screen->SetName("GS_Dialog"); }
};

TEST_F(ButtonOnGameScreenTest, CloseGameScreenClosesItsScreen)
{
    (void)Place<TButtonControl>(ButtonXml(R"(enabled="yes" actiontype="closegamescreen")"));
    (void)Click(50, 30);
    EXPECT_EQ(game.calls, Names{"close GS_Dialog"});
    // The press took the capture; it must be free again although the release closed the screen.
    EXPECT_FALSE(screen->GetCapture());
}

TEST_F(ButtonOnGameScreenTest, CloseGameScreenInsideAControlThatIsNoEventHandlerStillFindsTheScreen)
{
    // A plain control passes its owner's event handler on: the button's handler is the screen.
    const Ref<TControlWidget> panel = Place<TControlWidget>(R"(
        <widget type="Control" name="panel" visible="yes" mousestop="yes" width="200" height="100"/>)");
    // Loaded without being placed in the root, so that it can be added to the panel. The panel has
    // no anchors and lies at 0,0, which leaves the button under the click at 50,30.
    const Ref<TButtonControl> button = LoadControl<TButtonControl>(ButtonXml(R"(enabled="yes" actiontype="closegamescreen")"));
    ASSERT_TRUE(panel->GetWidgets()->AddWidget(Ref<IWidget>(button)));
    (void)Click(50, 30);
    EXPECT_EQ(game.calls, Names{"close GS_Dialog"});
}

} // namespace
} // namespace glint::test
