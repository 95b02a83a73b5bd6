/*
 * Drives a track bar through its methods, its properties, the mouse and the keyboard, and compares
 * the position, the slider's place and the events sent. The bars are built from XML; tests that
 * loop over cases delete the bar by name before placing the next one. One geometry ties the
 * numbers together: the slider is 28 long on a bar of 300, so it travels 272, and over a range of
 * 0 to 100 position 50 stands at 136. A changed position sends one event, which TakeEvents hands
 * over and clears, so counts start afresh after each call.
 */
#include "game/controls/track_bar_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"

namespace glint::test {
namespace {

// A track bar at 20,40 of 300x30 (vertical: 30x300) whose slider is 28 along its axis.
std::string TrackBarXml(std::string_view attributes, bool vertical = false)
{
    // The sizes swap with the axis, so the travel stays 300 - 28 = 272 either way and both
    // directions can share one set of expected numbers.
    const std::string size = vertical ? R"(width="30" height="300")" : R"(width="300" height="30")";
    const std::string slider = vertical ? R"(width="30" height="28")" : R"(width="28" height="30")";
    // The attributes go into the opening tag as they come, so a case can set min, max, frequency
    // or tabstop itself. The selected image is given no visibility, and the test of the held
    // slider relies on it starting hidden.
    return R"(<widget type="TrackBarControl" name="track" visible="yes" mousestop="yes" anchor_left="20" anchor_top="40" )" +
           size + " " + std::string(attributes) + (vertical ? R"( vertical="yes")" : "") + R"(>
          <widgets>
            <widget type="scene_sprite" name="image_track" visible="yes" )" + size + R"(/>
            <widget type="group_widget" name="image_slider" visible="yes" z="1">
              <widgets>
                <widget type="scene_sprite" name="image_slidernormal" visible="yes" )" + slider + R"(/>
                <widget type="scene_sprite" name="image_sliderselected" )" + slider + R"(/>
              </widgets>
            </widget>
          </widgets>
        </widget>)";
}

class TrackBarTest : public ControlTest {
protected:
    Ref<TTrackBarControl> PlaceTrack(std::string_view attributes, bool vertical = false)
    {
        return Place<TTrackBarControl>(TrackBarXml(attributes, vertical));
    }
    // The anchor is measured inside the bar, not on the screen: with the bar at x 20, a slider at
    // 0 has its middle at screen x 34.
    static double SliderAt(TTrackBarControl& track)
    {
        return track.GetVertical() ? track.GetSlider()->GetAnchorTop() : track.GetSlider()->GetAnchorLeft();
    }
    // The event carries the same name and code whatever the new position is, so tests can compare
    // just how many came.
    std::vector<TSentEvent> Moves(size_t count) { return std::vector<TSentEvent>(count, {"track", 3}); }
};

// Positions go to the nearest multiple of the step, counted from zero, with a half going to the
// even multiple: 25 is 2.5 steps and becomes 20, 35 is 3.5 and becomes 40, 15 is 1.5 and becomes
// 20. A step of zero or less acts as 1 and leaves 37 alone.
TEST_F(TrackBarTest, PositionsSnapToTheStepAndStayInTheRange)
{
    struct Case {
        const char* attributes;
        int32_t asked;
        int32_t position;
    };
    // The last row needs arithmetic wider than 32 bits: 2147483000 / 1400000000 is about 1.53,
    // which rounds to 2 steps, and 2800000000 does not fit int32_t until the clamp brings it down
    // to max.
    const Case cases[] = {
        {R"(min="0" max="100" frequency="10")", 25, 20},
        {R"(min="0" max="100" frequency="10")", 35, 40},
        {R"(min="0" max="100" frequency="10")", 15, 20},
        {R"(min="0" max="100" frequency="10")", 44, 40},
        {R"(min="0" max="100" frequency="10")", -5, 0},
        {R"(min="0" max="100" frequency="10")", 1000, 100},
        {R"(min="0" max="100")", 37, 37},
        {R"(min="0" max="100" frequency="0")", 37, 37},
        {R"(min="0" max="100" frequency="-4")", 37, 37},
        // A step that does not divide the range would snap past its ends.
        {R"(min="0" max="95" frequency="10")", 95, 95},
        {R"(min="5" max="100" frequency="10")", 5, 5},
        {R"(min="-2147483648" max="2147483647" frequency="1400000000")", 2147483000, 2147483647},
    };
    for (const Case& c : cases) {
        const Ref<TTrackBarControl> track = PlaceTrack(c.attributes);
        track->SetPosition(c.asked);
        EXPECT_EQ(track->GetPosition(), c.position) << c.attributes << " " << c.asked;
        EXPECT_GE(track->GetPosition(), track->GetMin());
        EXPECT_LE(track->GetPosition(), track->GetMax());
        // The next case places a bar of the same name, so this one has to leave the root first.
        root->GetWidgets()->Delete(TVariant("track"));
    }
}

TEST_F(TrackBarTest, TheSliderStandsAtThePositionAlongItsAxis)
{
    for (const bool vertical : {false, true}) {
        const Ref<TTrackBarControl> track = PlaceTrack(R"(min="0" max="100")", vertical);
        // Each position is worth 272 / 100 = 2.72, so 25 stands at 68. Going up to 100 and then
        // back to 0 covers moves in both directions.
        for (const auto& [position, at] : std::vector<std::pair<int, double>>{{50, 136}, {100, 272}, {0, 0}, {25, 68}}) {
            track->SetPosition(position);
            EXPECT_DOUBLE_EQ(SliderAt(*track), at) << vertical << " " << position;
        }
        root->GetWidgets()->Delete(TVariant("track"));
    }
    // With no range the slider never moves.
    const Ref<TTrackBarControl> flat = PlaceTrack(R"(min="10" max="10")");
    // A range of 10 to 10 offers no proportion to place the slider by, so a hand-set 7 must
    // survive the call below.
    flat->GetSlider()->SetAnchorLeft(7);
    flat->SetPosition(10);
    EXPECT_EQ(flat->GetPosition(), 10);
    EXPECT_DOUBLE_EQ(SliderAt(*flat), 7);
}

TEST_F(TrackBarTest, EveryNewPositionReportsOnceItHasAnOwner)
{
    // Loaded but not placed, this bar has no owner: its position changes, yet no event from it may
    // appear in the count taken at the end.
    const Ref<TTrackBarControl> loose = LoadControl<TTrackBarControl>(TrackBarXml(R"(max="100")"));
    loose->SetPosition(30);
    EXPECT_EQ(loose->GetPosition(), 30);

    const Ref<TTrackBarControl> track = PlaceTrack(R"(max="100" frequency="10")");
    // Of these four calls just the first and the last change the position: 42 is 4.2 steps and
    // snaps back to 40, and a text that is no number is ignored. That leaves two events, for 40
    // and 60.
    track->SetProperty("position", TVariant(40));
    track->SetProperty("position", TVariant(42)); // snaps to 40 again
    track->SetProperty("position", TVariant("sixty"));
    track->SetPosition(60);
    EXPECT_EQ(TakeEvents(), Moves(2));
    EXPECT_EQ(track->GetProperty("position"), TVariant(60));
}

TEST_F(TrackBarTest, PropertiesReadAndWrite)
{
    const Ref<TTrackBarControl> track = PlaceTrack(R"(min="0" max="100")");
    track->SetProperty("position", TVariant(80));
    // Min and max are stored as they come: the position is not moved into them.
    track->SetProperty("min", TVariant(10));
    track->SetProperty("max", TVariant(50));
    EXPECT_EQ(track->GetProperty("min"), TVariant(10));
    EXPECT_EQ(track->GetProperty("max"), TVariant(50));
    // 80 now lies outside 10 to 50, so code reading the position cannot count on it being in range
    // after min or max was changed by property.
    EXPECT_EQ(track->GetPosition(), 80);
    // A step of zero is replaced on writing, so reading it back gives 1.
    track->SetProperty("frequency", TVariant(0));
    EXPECT_EQ(track->GetProperty("frequency"), TVariant(1));
    track->SetProperty("vertical", TVariant(true));
    EXPECT_EQ(track->GetProperty("vertical"), TVariant(true));
    EXPECT_EQ(track->GetProperty("slidervisible"), TVariant(true));
    track->SetProperty("slidervisible", TVariant("no"));
    EXPECT_FALSE(track->GetSlider()->GetVisible());

    const Ref<TTrackBarControl> bare = Place<TTrackBarControl>(
        R"(<widget type="TrackBarControl" name="bare" visible="yes" width="10" height="10"/>)");
    // Without an "image_slider" child there is no visibility to report: reading gives null and
    // writing is ignored without failing.
    EXPECT_TRUE(bare->GetProperty("slidervisible").IsNull());
    bare->SetProperty("slidervisible", TVariant(true));
    EXPECT_TRUE(bare->GetProperty("slidervisible").IsNull());
}

// Scripted drags: the pointer is pressed on the slider (its centre at the position) and moved.
TEST_F(TrackBarTest, DraggingTheSlider)
{
    struct Step {
        uint32_t message;
        int32_t x;
        bool handled;
    };
    // The expected numbers follow from the distance dragged: from 34 to 170 is 136, which is 136 /
    // 272 of the range, or 50. With a step of 25, a drag of 90 means 33.1 and snaps to 25, while
    // the slider stays at 90 instead of 68. A drag of 10 means 3.7 and rounds to 4.
    struct Case {
        const char* name;
        const char* attributes;
        std::vector<Step> steps;
        int32_t position;
        double slider;
        size_t events;
    };
    // The track bar stands at x 20; the slider (28 wide) starts at 0, so its middle is x 34.
    const Case cases[] = {
        {"press and release on the slider", R"(max="100")", {{WM_LBUTTONDOWN, 34, true}, {WM_LBUTTONUP, 34, true}}, 0, 0, 0},
        {"a drag half way", R"(max="100")",
         {{WM_LBUTTONDOWN, 34, true}, {WM_MOUSEMOVE, 170, true}, {WM_LBUTTONUP, 170, true}}, 50, 136, 1},
        {"a drag snapped to the step, the slider following the pointer", R"(max="100" frequency="25")",
         {{WM_LBUTTONDOWN, 34, true}, {WM_MOUSEMOVE, 124, true}}, 25, 90, 1},
        {"a drag past the end", R"(max="100")", {{WM_LBUTTONDOWN, 34, true}, {WM_MOUSEMOVE, 900, true}}, 100, 272, 1},
        {"a drag back past the start, outside the window", R"(max="100")",
         {{WM_LBUTTONDOWN, 34, true}, {WM_MOUSEMOVE, 300, true}, {WM_MOUSEMOVE, -50, true}}, 0, 0, 2},
        {"the edges of the slider take the press", R"(max="100")",
         {{WM_LBUTTONDOWN, 48, true}, {WM_MOUSEMOVE, 58, true}, {WM_LBUTTONUP, 58, true}}, 4, 10, 1},
        {"a press beside the slider", R"(max="100")", {{WM_LBUTTONDOWN, 49, false}, {WM_MOUSEMOVE, 170, false}}, 0, 0, 0},
        {"a move without a press", R"(max="100")", {{WM_MOUSEMOVE, 170, false}}, 0, 0, 0},
        {"the right button", R"(max="100")", {{WM_RBUTTONDOWN, 34, false}, {WM_MOUSEMOVE, 170, false}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Ref<TTrackBarControl> track = PlaceTrack(c.attributes);
        // The bar spans 40 to 70 in height, so 55 keeps the pointer on its middle line and x alone
        // decides whether the slider is hit.
        for (const Step& step : c.steps) EXPECT_EQ(Mouse(step.message, step.x, 55), step.handled) << c.name;
        EXPECT_EQ(track->GetPosition(), c.position) << c.name;
        EXPECT_DOUBLE_EQ(SliderAt(*track), c.slider) << c.name;
        EXPECT_EQ(TakeEvents(), Moves(c.events)) << c.name;
        // Several cases end with the button still down; the capture must be let go before the bar
        // is deleted, or it would carry over into the next case.
        screen->ReleaseCapture();
        root->GetWidgets()->Delete(TVariant("track"));
    }
}

// The press is at y 54, the slider's middle, and the move to 190 is again 136 of 272. The
// pointer's x of 500 is far off the bar and must not matter.
TEST_F(TrackBarTest, AVerticalDragFollowsThePointersHeight)
{
    const Ref<TTrackBarControl> track = PlaceTrack(R"(max="100")", true);
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 35, 54));
    EXPECT_TRUE(Mouse(WM_MOUSEMOVE, 500, 190));
    EXPECT_EQ(track->GetPosition(), 50);
    EXPECT_DOUBLE_EQ(SliderAt(*track), 136);
}

TEST_F(TrackBarTest, TheHeldSliderShowsItsSelectedImage)
{
    const Ref<TTrackBarControl> track = PlaceTrack(R"(max="100")");
    IWidget& slider = *track->GetSlider();
    EXPECT_EQ(VisibleChildren(slider), Names{"image_slidernormal"});
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 34, 55));
    EXPECT_EQ(VisibleChildren(slider), Names{"image_sliderselected"});
    EXPECT_TRUE(Mouse(WM_LBUTTONUP, 34, 55));
    EXPECT_EQ(VisibleChildren(slider), Names{"image_slidernormal"});
    // Letting the button go must also free the mouse, otherwise later messages would still go to
    // this bar.
    EXPECT_FALSE(screen->GetCapture());
}

// An arrow key along the bar's axis moves one step, Home and End go to the ends. A key that
// changes nothing, such as End at 100 or an arrow of the other axis, is left unhandled so that
// others can use it.
TEST_F(TrackBarTest, KeysMoveItWhileFocused)
{
    struct Case {
        bool vertical;
        uint32_t message;
        uintptr_t key;
        int32_t from;
        int32_t to;
        bool handled;
    };
    const Case cases[] = {
        {false, WM_KEYDOWN, VK_END, 30, 100, true},    {false, WM_KEYDOWN, VK_END, 100, 100, false},
        {false, WM_KEYDOWN, VK_HOME, 30, 0, true},     {false, WM_KEYDOWN, VK_HOME, 0, 0, false},
        {false, WM_KEYDOWN, VK_LEFT, 30, 20, true},    {false, WM_KEYDOWN, VK_LEFT, 0, 0, false},
        {false, WM_KEYDOWN, VK_RIGHT, 30, 40, true},   {false, WM_KEYDOWN, VK_RIGHT, 100, 100, false},
        {false, WM_KEYDOWN, VK_UP, 30, 30, false},     {false, WM_KEYDOWN, VK_DOWN, 30, 30, false},
        {true, WM_KEYDOWN, VK_UP, 30, 20, true},       {true, WM_KEYDOWN, VK_DOWN, 30, 40, true},
        {true, WM_KEYDOWN, VK_LEFT, 30, 30, false},    {true, WM_KEYDOWN, VK_RIGHT, 30, 30, false},
        {false, WM_KEYUP, VK_RIGHT, 30, 30, false},    {false, WM_CHAR, VK_RIGHT, 30, 30, false},
        {false, WM_KEYDOWN, VK_SPACE, 30, 30, false},
    };
    for (const Case& c : cases) {
        const Ref<TTrackBarControl> track = PlaceTrack(R"(max="100" frequency="10" tabstop="yes" enabled="yes")", c.vertical);
        track->SetPosition(c.from);
        // Drops the event sent by setting the start position, so that the count below holds the
        // key's event alone.
        TakeEvents();
        screen->SetFocus(track.Get());
        EXPECT_EQ(Key(c.message, c.key), c.handled) << c.vertical << " " << c.key << " from " << c.from;
        EXPECT_EQ(track->GetPosition(), c.to) << c.vertical << " " << c.key << " from " << c.from;
        EXPECT_EQ(TakeEvents(), Moves(c.from != c.to ? 1 : 0));
        screen->KillFocus();
        EXPECT_FALSE(track->KeyEvent(WM_KEYDOWN, VK_HOME, 0)); // not focused
        root->GetWidgets()->Delete(TVariant("track"));
    }
}

// The flag in the description is not enough by itself: enabled is off unless given, and hiding the
// bar takes the tab stop away again.
TEST_F(TrackBarTest, ATabStopNeedsItVisibleAndEnabled)
{
    struct Case {
        const char* attributes;
        bool tabStop;
    };
    const Case cases[] = {
        {R"(tabstop="yes" enabled="yes")", true},
        {R"(tabstop="yes")", false},
        {R"(enabled="yes")", false},
    };
    for (const Case& c : cases) {
        const Ref<TTrackBarControl> track = PlaceTrack(c.attributes);
        EXPECT_EQ(track->GetTabStop(), c.tabStop) << c.attributes;
        track->SetVisible(false);
        EXPECT_FALSE(track->GetTabStop()) << c.attributes;
        root->GetWidgets()->Delete(TVariant("track"));
    }
}

// Range and step are written even at their defaults, with 1 for the step, while "vertical" appears
// just when it is set.
TEST_F(TrackBarTest, SavesItsRange)
{
    const Ref<IHierStorage> bare = SaveWidget(*LoadControl<TTrackBarControl>(R"(<widget type="TrackBarControl"/>)"));
    EXPECT_EQ(Attribute(bare.Get(), "min"), "0");
    EXPECT_EQ(Attribute(bare.Get(), "max"), "0");
    EXPECT_EQ(Attribute(bare.Get(), "frequency"), "1");
    EXPECT_FALSE(Attribute(bare.Get(), "vertical"));
    const Ref<IHierStorage> full = SaveWidget(*LoadControl<TTrackBarControl>(
        R"(<widget type="TrackBarControl" min="-5" max="5" frequency="2" vertical="yes"/>)"));
    EXPECT_EQ(Attribute(full.Get(), "min"), "-5");
    EXPECT_EQ(Attribute(full.Get(), "max"), "5");
    EXPECT_EQ(Attribute(full.Get(), "frequency"), "2");
    EXPECT_EQ(Attribute(full.Get(), "vertical"), "yes");
}

} // namespace
} // namespace glint::test
