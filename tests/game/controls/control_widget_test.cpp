/*
 * Tests the common base of the game's controls: routing of mouse messages, coordinates, hit tests,
 * focus, keys, and loading and saving. Most cases use a probe control whose overrides write each
 * operation into a list, so a test sends a message through the screen, or calls the control
 * directly, and compares the list with the expected calls. Focus and capture belong to the screen,
 * while the control keeps its own focused flag and its focused child; the tests check that both
 * sides agree. The lists grow until a test empties them, so they are cleared between steps.
 */
#include "game/controls/control_widget.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"
#include "engine/storage/hier_storage.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

// A control that writes down every mouse operation, key and focus change it is given.
class TProbeControl : public TControlWidget {
public:
    // Passes -1 as the button, which makes the note leave out the number.
    bool MouseMove(TPoint point, uintptr_t keys) override { return Note("move", point, -1, keys); }
    bool MouseDown(TPoint point, uintptr_t keys, int button) override
    {
        // The base runs first because it gives the focus on a left press; its result is dropped,
        // and the probe reports the press as handled.
        TControlWidget::MouseDown(point, keys, button);
        return Note("down", point, button, keys);
    }
    bool MouseUp(TPoint point, uintptr_t keys, int button) override { return Note("up", point, button, keys); }
    bool MouseDoubleClick(TPoint point, uintptr_t keys, int button) override
    {
        return Note("double", point, button, keys);
    }
    // The base goes first, since it offers the key to the focused child. The probe notes the key
    // just when the base leaves it unhandled, so a key taken by a child does not show up in its
    // parent's list. Tab is refused even with handlesKeys set: the parent moves the focus on only
    // when the child leaves Tab unhandled.
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override
    {
        if (TControlWidget::KeyEvent(message, key, keyData)) return true;
        calls.push_back(GetName() + " key " + std::to_string(message) + " " + std::to_string(key));
        return handlesKeys && key != VK_TAB;
    }
    void FocusGot() override
    {
        // Without the base call the focused flag would not follow, and tests read that flag beside
        // the list.
        TControlWidget::FocusGot();
        calls.push_back(GetName() + " got");
    }
    void FocusLost() override
    {
        TControlWidget::FocusLost();
        calls.push_back(GetName() + " lost");
    }

    // What the probe was given, oldest first, until a test clears it.
    std::vector<std::string> calls;
    // The point of the last mouse operation as the control received it, in its owner's
    // coordinates; key and focus calls leave it alone.
    TPoint lastPoint;
    // False makes the probe refuse other keys besides Tab, though it still notes them.
    bool handlesKeys = true;

private:
    // Writes "down 0" for a left press but plain "move" for a move, whose button is -1. The key
    // flags are accepted and not recorded. The result is true, so the probe's mouse operations
    // count as handled.
    bool Note(const char* what, TPoint point, int button, uintptr_t)
    {
        calls.push_back(std::string(what) + (button >= 0 ? " " + std::to_string(button) : ""));
        lastPoint = point;
        return true;
    }
};

// Makes an enabled, visible probe that stops the mouse but has no tab stop; tests that need one
// set it afterwards. The settings go through a parsed element, so the probe is filled by the same
// loading code as a control from a data file. The type attribute is not needed, because the object
// is created directly.
Ref<TProbeControl> MakeProbe(std::string_view name, double left, double top, int32_t width, int32_t height)
{
    EnsureControlClasses();
    const std::string xml = "<widget name=\"" + std::string(name) + "\" visible=\"yes\" mousestop=\"yes\" enabled=\"yes\" width=\"" +
                            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" anchor_left=\"" +
                            std::to_string(left) + "\" anchor_top=\"" + std::to_string(top) + "\"/>";
    Ref<TProbeControl> probe = Create<TProbeControl>();
    // The parsed storage is a temporary that lives until the end of this statement, which covers
    // the whole load.
    probe->LoadFromStorage(ParseStorage(xml).Get());
    return probe;
}

class ControlWidgetTest : public ControlTest {};

TEST(MessagePointTest, ReadsBothWordsAsSigned16Bit)
{
    struct Case {
        TPoint given;
        TPoint read;
    };
    // Words from 32768 up stand for negative numbers: 65535 reads as -1, 65526 as 65526 - 65536 =
    // -10, and 32768 as -32768, while 32767 stays positive.
    const Case cases[] = {
        {{0, 0}, {0, 0}},           {{639, 479}, {639, 479}},       {{65535, 65535}, {-1, -1}},
        {{65526, 20}, {-10, 20}},   {{32767, 32768}, {32767, -32768}},
    };
    for (const Case& c : cases) {
        const TPoint read = MessagePoint(c.given);
        EXPECT_EQ(read.x, c.read.x) << c.given.x;
        EXPECT_EQ(read.y, c.read.y) << c.given.y;
    }
}

TEST_F(ControlWidgetTest, MouseMessagesReachTheOperationOfTheirKindAndButton)
{
    const Ref<TProbeControl> probe = MakeProbe("probe", 10, 20, 50, 30);
    ASSERT_TRUE(root->GetWidgets()->AddWidget(Ref<IWidget>(probe)));
    struct Case {
        uint32_t message;
        const char* call;
    };
    // Buttons are numbered 0 for left, 1 for right and 2 for middle, for presses, releases and
    // double clicks alike.
    const Case cases[] = {
        {WM_MOUSEMOVE, "move"},        {WM_LBUTTONDOWN, "down 0"},   {WM_RBUTTONDOWN, "down 1"},
        {WM_MBUTTONDOWN, "down 2"},    {WM_LBUTTONUP, "up 0"},       {WM_RBUTTONUP, "up 1"},
        {WM_MBUTTONUP, "up 2"},        {WM_LBUTTONDBLCLK, "double 0"}, {WM_RBUTTONDBLCLK, "double 1"},
        {WM_MBUTTONDBLCLK, "double 2"},
    };
    for (const Case& c : cases) {
        probe->calls.clear();
        EXPECT_TRUE(Mouse(c.message, 30, 40)) << c.call;
        EXPECT_EQ(probe->calls, std::vector<std::string>{c.call});
    }
    probe->calls.clear();
    // A message that is not a mouse message is refused and reaches none of the operations, even
    // with a point inside the control.
    EXPECT_FALSE(probe->MouseEvent(WM_KEYDOWN, {30, 40}, 0));
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(ControlWidgetTest, MousePointsArriveInTheOwnersCoordinatesAndSigned)
{
    // Inside a group at 100,100: the control's operations see the point in the group's
    // coordinates, also when a captured drag leaves the window to the left and above.
    const Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName("group");
    group->SetVisible(true);
    group->SetMouseStop(true);
    group->SetAnchorLeft(100);
    group->SetAnchorTop(100);
    ASSERT_TRUE(root->GetWidgets()->AddWidget(Ref<IWidget>(group)));
    const Ref<TProbeControl> probe = MakeProbe("probe", 10, 10, 20, 20);
    ASSERT_TRUE(group->GetWidgets()->AddWidget(Ref<IWidget>(probe)));

    // 115 - 100 = 15 and 125 - 100 = 25. The control's own offset of 10 is not taken off; that
    // would give 5 and 15.
    EXPECT_TRUE(Mouse(WM_MOUSEMOVE, 115, 125));
    EXPECT_EQ(probe->lastPoint.x, 15);
    EXPECT_EQ(probe->lastPoint.y, 25);
    // The next point lies outside the group and the control, so without the capture the message
    // would not find the probe.
    screen->SetCapture(probe.Get());
    EXPECT_TRUE(Mouse(WM_MOUSEMOVE, -5, -40));
    // -5 - 100 = -105 and -40 - 100 = -140: the sign must survive the trip through the message.
    EXPECT_EQ(probe->lastPoint.x, -105);
    EXPECT_EQ(probe->lastPoint.y, -140);
}

TEST_F(ControlWidgetTest, HitTestIsTheRectangleWithEveryEdgeIncluded)
{
    const Ref<TProbeControl> probe = MakeProbe("probe", 10, 20, 50, 30);
    struct Case {
        TPoint point;
        bool inside;
    };
    // Position plus size is the last point inside: 10 + 50 = 60 and 20 + 30 = 50. The misses lie
    // one unit beyond each side in turn.
    const Case cases[] = {
        {{10, 20}, true},  {{60, 50}, true},  {{60, 20}, true},  {{10, 50}, true}, {{35, 35}, true},
        {{9, 35}, false},  {{61, 35}, false}, {{35, 19}, false}, {{35, 51}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(probe->PointInside(c.point, false), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_EQ(probe->GetBounds(), (TRect{10, 20, 60, 50}));

    probe->SetVisible(false);
    EXPECT_FALSE(probe->PointInside({35, 35}, false));
    // The second argument forces the test, which then ignores that the control is hidden but still
    // uses its rectangle.
    EXPECT_TRUE(probe->PointInside({35, 35}, true));
}

TEST_F(ControlWidgetTest, AMaskChildRefinesTheHitTestInTheControlsCoordinates)
{
    const Ref<TControlWidget> control = Place<TControlWidget>(R"(
        <widget type="Control" name="masked" visible="yes" mousestop="yes" anchor_left="10" anchor_top="10"
                width="40" height="40" maskwidget="mask">
          <widgets>
            <widget type="scene_sprite" name="mask" anchor_left="20" anchor_top="0" width="20" height="40"/>
          </widgets>
        </widget>)");
    // The mask is hidden: its own test runs forced.
    EXPECT_FALSE(control->PointInside({15, 30}, false));
    // The control's position is taken off before the mask is asked: 35 - 10 = 25 falls in the
    // mask, which spans 20 to 40, while the 15 above becomes 5 and misses. In the owner's
    // coordinates the mask covers x from 30 to 50.
    EXPECT_TRUE(control->PointInside({35, 30}, false));
    EXPECT_FALSE(control->PointInside({55, 30}, false)); // the rectangle still holds
    // The screen's search uses the same test, so the masked-out part of the control lets the
    // pointer through.
    EXPECT_EQ(screen->WidgetAt({35, 30}), Ref<IWidget>(control));
    EXPECT_FALSE(screen->WidgetAt({15, 30}));

    // A missing mask leaves the rectangle, and so does a mask path back to the control.
    for (const char* name : {"nothing", "."}) {
        control->SetMaskWidgetName(name);
        EXPECT_TRUE(control->PointInside({15, 30}, false)) << name;
    }
    // A path to its owner asks the owner, whose test comes back here and ends: the root's one
    // child misses the point shifted into the control's coordinates.
    control->SetMaskWidgetName("..");
    // The point 15,30 becomes 5,20 in the control's coordinates, left of the child's edge at 10,
    // so the owner finds nothing. The next point, 25,40, becomes 15,30, which lies in the child's
    // rectangle from 10 to 50.
    EXPECT_FALSE(control->PointInside({15, 30}, false));
    EXPECT_TRUE(control->PointInside({25, 40}, false));
}

TEST_F(ControlWidgetTest, WidgetAtPrefersAChildThatStopsTheMouse)
{
    const Ref<TControlWidget> control = Place<TControlWidget>(R"(
        <widget type="Control" name="outer" visible="yes" mousestop="yes" width="100" height="100">
          <widgets>
            <widget type="Control" name="inner" visible="yes" mousestop="yes" anchor_left="10" anchor_top="10"
                    width="20" height="20"/>
            <widget type="scene_sprite" name="picture" visible="yes" anchor_left="50" anchor_top="50" width="20" height="20"/>
          </widgets>
        </widget>)");
    EXPECT_EQ(screen->WidgetAt({15, 15})->GetName(), "inner");
    EXPECT_EQ(screen->WidgetAt({55, 55})->GetName(), "outer"); // the picture does not stop the mouse
    EXPECT_EQ(screen->WidgetAt({90, 90})->GetName(), "outer");
    EXPECT_FALSE(screen->WidgetAt({101, 90}));
    // With the flag off the control is passed over at a point it still covers, and nothing behind
    // it stops the mouse either.
    control->SetMouseStop(false);
    EXPECT_FALSE(screen->WidgetAt({90, 90}));
}

TEST_F(ControlWidgetTest, ALeftPressGivesATabStopControlTheFocus)
{
    struct Case {
        const char* name;
        bool tabStop;
        uint32_t message;
        bool focused;
    };
    const Case cases[] = {
        {"tab stop, left", true, WM_LBUTTONDOWN, true},
        {"tab stop, right", true, WM_RBUTTONDOWN, false},
        {"tab stop, middle", true, WM_MBUTTONDOWN, false},
        {"no tab stop, left", false, WM_LBUTTONDOWN, false},
    };
    for (const Case& c : cases) {
        const Ref<TProbeControl> probe = MakeProbe("probe", 0, 0, 20, 20);
        probe->SetTabStop(c.tabStop);
        // The probe itself becomes the root here and takes the place of the previous round's
        // probe.
        screen->SetRoot(probe);
        (void)Mouse(c.message, 5, 5);
        // Asks the screen who has the focus and then the control whether it knows; the two must
        // give the same answer.
        EXPECT_EQ(screen->GetFocus() == Ref<IWidget>(probe), c.focused) << c.name;
        EXPECT_EQ(probe->GetFocused(), c.focused) << c.name;
        // Takes the focus from this round's probe, so that the next case starts with none.
        screen->KillFocus();
    }
}

TEST_F(ControlWidgetTest, FocusAndCaptureLeaveTheirFlags)
{
    const Ref<TProbeControl> probe = MakeProbe("probe", 0, 0, 20, 20);
    ASSERT_TRUE(root->GetWidgets()->AddWidget(Ref<IWidget>(probe)));
    // The probe has no tab stop, yet the screen gives it the focus when asked directly: the tab
    // stop matters for presses and for Tab.
    screen->SetFocus(probe.Get());
    EXPECT_TRUE(probe->GetFocused());
    screen->KillFocus();
    EXPECT_FALSE(probe->GetFocused());
}

// A focused control passes keys to its tab-stop children: the first visible one takes the
// focus at the first key, Tab released unhandled moves it on, and past the last one no child
// has it (no wrap-around) until the next key starts again at the first.
TEST_F(ControlWidgetTest, KeysGoToTheFocusedChildAndTabMovesAmongTheChildren)
{
    const Ref<TProbeControl> outer = MakeProbe("outer", 0, 0, 200, 50);
    // With the outer probe refusing keys, a true result from it shows that a child took the key or
    // the focus moved.
    outer->handlesKeys = false;
    ASSERT_TRUE(root->GetWidgets()->AddWidget(Ref<IWidget>(outer)));
    std::vector<Ref<TProbeControl>> children;
    // Only "a" and "b" can take the focus: "plain" has no tab stop, and "hidden" has one but is
    // not visible.
    for (const char* name : {"a", "plain", "hidden", "b"}) {
        Ref<TProbeControl> child = MakeProbe(name, 0, 0, 10, 10);
        child->SetTabStop(std::string_view(name) != "plain");
        child->SetVisible(std::string_view(name) != "hidden");
        ASSERT_TRUE(outer->GetWidgets()->AddWidget(Ref<IWidget>(child)));
        children.push_back(child);
    }
    // Gathers the children's lists in the order of the children, not of time, and empties them, so
    // each call shows just what happened since the last.
    const auto journal = [&] {
        std::vector<std::string> all;
        for (const Ref<TProbeControl>& child : children) {
            all.insert(all.end(), child->calls.begin(), child->calls.end());
            child->calls.clear();
        }
        return all;
    };

    // Not focused: no child hears anything.
    EXPECT_FALSE(outer->KeyEvent(WM_KEYDOWN, 'X', 0));
    EXPECT_TRUE(journal().empty());

    screen->SetFocus(outer.Get());
    EXPECT_TRUE(outer->KeyEvent(WM_KEYDOWN, 'X', 0));
    // Giving the outer control the focus has not reached a child yet; the first key does that, and
    // the same key is then delivered. The numbers are the message and the key: 256 is WM_KEYDOWN
    // and 88 is 'X'.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a got", "a key 256 88"}));
    EXPECT_EQ(outer->GetFocusedChild()->GetName(), "a");

    // A Tab key-down or a Tab character does not move the focus.
    EXPECT_FALSE(outer->KeyEvent(WM_KEYDOWN, VK_TAB, 0));
    EXPECT_FALSE(outer->KeyEvent(WM_CHAR, VK_TAB, 0));
    EXPECT_EQ(outer->GetFocusedChild()->GetName(), "a");
    // Throws away the notes of the two Tab messages, which "a" was given and refused.
    journal();

    EXPECT_TRUE(outer->KeyEvent(WM_KEYUP, VK_TAB, kKeyDataUp));
    // The child hears the released Tab (257 is WM_KEYUP, 9 is VK_TAB) before the focus leaves it.
    // The walk then skips "plain" and "hidden" and ends at "b".
    EXPECT_EQ(journal(), (std::vector<std::string>{"a key 257 9", "a lost", "b got"}));
    EXPECT_EQ(outer->GetFocusedChild()->GetName(), "b");

    // Off the last tab stop: no child keeps the focus and the key is not handled.
    EXPECT_FALSE(outer->KeyEvent(WM_KEYUP, VK_TAB, kKeyDataUp));
    EXPECT_EQ(journal(), (std::vector<std::string>{"b key 257 9", "b lost"}));
    EXPECT_EQ(outer->GetFocusedChild(), nullptr);

    EXPECT_TRUE(outer->KeyEvent(WM_KEYDOWN, 'Y', 0));
    EXPECT_EQ(journal(), (std::vector<std::string>{"a got", "a key 256 89"}));

    // Losing the focus takes it from the child too.
    screen->KillFocus();
    EXPECT_EQ(journal(), (std::vector<std::string>{"a lost"}));
    EXPECT_EQ(outer->GetFocusedChild(), nullptr);
}

TEST_F(ControlWidgetTest, AKeyNoChildHandlesIsLeftToTheBase)
{
    const Ref<TProbeControl> outer = MakeProbe("outer", 0, 0, 200, 50);
    ASSERT_TRUE(root->GetWidgets()->AddWidget(Ref<IWidget>(outer)));
    const Ref<TProbeControl> child = MakeProbe("child", 0, 0, 10, 10);
    child->SetTabStop(true);
    child->handlesKeys = false;
    ASSERT_TRUE(outer->GetWidgets()->AddWidget(Ref<IWidget>(child)));
    screen->SetFocus(outer.Get());
    // Calls the base version by name, because the probe's override would note the unhandled key
    // and report it as handled.
    EXPECT_FALSE(outer->TControlWidget::KeyEvent(WM_KEYDOWN, 'X', 0));
    // Refusing an ordinary key does not cost the child its focus.
    EXPECT_EQ(outer->GetFocusedChild(), child.Get());
}

TEST_F(ControlWidgetTest, LoadsAndSavesItsAttributes)
{
    const Ref<TControlWidget> plain = LoadControl<TControlWidget>(R"(<widget type="Control" name="c"/>)");
    EXPECT_FALSE(plain->GetEnabled());
    EXPECT_FALSE(plain->GetTabStop());
    EXPECT_EQ(plain->GetWidth(), 0);

    struct Case {
        const char* xml;
        std::vector<std::pair<std::string, std::string>> written; // name, value ("" absent)
    };
    // Width and height are written even when they are 0. The two flags are written just when set,
    // and an empty mask name is left out, so explicit "no" and empty values save like missing
    // ones.
    const Case cases[] = {
        {R"(<widget type="Control" name="c"/>)",
         {{"width", "0"}, {"height", "0"}, {"enabled", ""}, {"tabstop", ""}, {"maskwidget", ""}}},
        {R"(<widget type="Control" name="c" width="40" height="30" enabled="yes" tabstop="yes" maskwidget="m"/>)",
         {{"width", "40"}, {"height", "30"}, {"enabled", "yes"}, {"tabstop", "yes"}, {"maskwidget", "m"}}},
        {R"(<widget type="Control" name="c" enabled="no" tabstop="no" maskwidget=""/>)",
         {{"enabled", ""}, {"tabstop", ""}, {"maskwidget", ""}}},
    };
    for (const Case& c : cases) {
        const Ref<TControlWidget> control = LoadControl<TControlWidget>(c.xml);
        const Ref<IHierStorage> saved = SaveWidget(*control);
        // An absent attribute is read as an empty string, which is how the table spells absence.
        for (const auto& [name, value] : c.written)
            EXPECT_EQ(Attribute(saved.Get(), name).value_or(""), value) << c.xml << " " << name;
    }
}

} // namespace
} // namespace glint::test
