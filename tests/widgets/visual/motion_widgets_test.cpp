// The move and circular-motion widgets: where they stand and how opaque they are at chosen
// times, their start delay and death, and what they load.
#include <cmath>

#include <gtest/gtest.h>

#include "visual_fixture.h"
#include "widgets/visual/move_widget.h"

namespace glint::test {
namespace {

using MotionWidgetTest = VisualTest;

template <class W = TMoveWidget>
Ref<W> LoadMotion(std::string_view attributes)
{
    const std::string type = std::is_same_v<W, TMoveWidget> ? "move_widget" : "circular_motion_widget";
    return LoadWidget<W>("<widget type=\"" + type + "\" visible=\"yes\" " + std::string(attributes) + "/>");
}

// The clock brought to t from its current value in one step.
void AdvanceTo(IWidget& widget, int32_t t)
{
    widget.Update(t - widget.GetProperty("currenttime").ToInt().value_or(0));
}

TEST_F(MotionWidgetTest, AMoveWidgetSlidesAndFadesOverItsTimeToLive)
{
    struct TStep {
        int32_t t;
        double x;
        int level;
        bool dead;
    };
    // From (0, 0) to (100, 0) over 1000 ms, 255 -> 0: the level truncates toward zero.
    const TStep steps[] = {
        {0, 0, 255, false},   {250, 25, 192, false}, {500, 50, 128, false},
        {999, 100, 1, false}, {1000, 100, 0, true},
    };
    Ref<TMoveWidget> widget = LoadMotion(R"(timetolive="1000" startposx="0" startposy="0" endposx="100" )"
                                         R"(endposy="0" start_trans_level="255" end_trans_level="0")");
    ASSERT_TRUE(widget);
    for (const TStep& step : steps) {
        AdvanceTo(*widget, step.t);
        EXPECT_EQ(widget->GetAnchorLeft(), step.x) << "t " << step.t;
        EXPECT_EQ(widget->GetAnchorTop(), 0) << "t " << step.t;
        EXPECT_EQ(widget->GetTransparentLevel(), step.level) << "t " << step.t;
        EXPECT_EQ(widget->GetDead(), step.dead) << "t " << step.t;
    }
}

TEST_F(MotionWidgetTest, PositionsRoundHalfToEven)
{
    struct TCase {
        int32_t start, end, life, t;
        double x;
    };
    const TCase cases[] = {
        {0, 5, 2, 1, 2},     // 2.5
        {0, 3, 2, 1, 2},     // 1.5
        {10, 7, 2, 1, 8},    // 10 - 1.5
        {-4, 4, 16, 3, -2},  // -4 + 1.5
    };
    for (const TCase& c : cases) {
        Ref<TMoveWidget> widget = LoadMotion("timetolive=\"" + std::to_string(c.life) + "\" startposx=\"" +
                                             std::to_string(c.start) + "\" endposx=\"" + std::to_string(c.end) + "\"");
        AdvanceTo(*widget, c.t);
        EXPECT_EQ(widget->GetAnchorLeft(), c.x) << c.start << " -> " << c.end;
    }
}

TEST_F(MotionWidgetTest, ANegativeClockKeepsTheWidgetAtItsStartPointDrawn)
{
    Ref<TMoveWidget> widget = LoadMotion(R"(currenttime="-300" timetolive="1000" startposx="10" startposy="20" )"
                                         R"(endposx="110" endposy="20")");
    widget->SetSurface(MakePicture(2, 2, Pattern));
    Add(widget);
    widget->Update(200);
    EXPECT_EQ(widget->GetAnchorLeft(), 10);
    EXPECT_FALSE(widget->GetDead());
    DrawOnTarget(*widget);
    EXPECT_EQ(target->GetPixel(10, 20), Pattern(0, 0));
    widget->Update(400); // clock 300
    EXPECT_EQ(widget->GetAnchorLeft(), 40);
    widget->Update(1000); // clock 1300: past its life
    EXPECT_TRUE(widget->GetDead());
}

TEST_F(MotionWidgetTest, WithoutATimeToLiveItStaysAtTheStartAndDiesOnceItsClockRuns)
{
    Ref<TMoveWidget> widget =
        LoadMotion(R"(startposx="7" startposy="8" endposx="70" endposy="80" start_trans_level="40" end_trans_level="0")");
    widget->Update(0);
    EXPECT_EQ(widget->GetAnchorLeft(), 7);
    EXPECT_EQ(widget->GetAnchorTop(), 8);
    EXPECT_EQ(widget->GetTransparentLevel(), 40);
    EXPECT_FALSE(widget->GetDead());
    widget->Update(1);
    EXPECT_TRUE(widget->GetDead());
}

TEST_F(MotionWidgetTest, FadesAndPositionsOfLongLivesDoNotOverflow)
{
    // Clock x level span and clock x distance pass 2^31 here; both are worked out in 64 bits.
    Ref<TMoveWidget> widget = LoadMotion(R"(timetolive="1073741824" startposx="0" endposx="1000000" )"
                                         R"(start_trans_level="0" end_trans_level="255")");
    widget->Update(1 << 29);
    EXPECT_EQ(widget->GetTransparentLevel(), 127);
    EXPECT_EQ(widget->GetAnchorLeft(), 500000);
}

TEST_F(MotionWidgetTest, LoadingPlacesItAtItsStartAndKeepsValuesTheDataDoesNotGive)
{
    Ref<TMoveWidget> widget = LoadMotion(R"(anchor_left="99" startposx="5" startposy="6" start_trans_level="100")");
    EXPECT_EQ(widget->GetAnchorLeft(), 5);
    EXPECT_EQ(widget->GetAnchorTop(), 6);
    EXPECT_EQ(widget->GetTransparentLevel(), 100);
    // Loaded again: a missing or non-numeric value keeps what the widget has.
    Ref<IHierStorage> again = ParseStorage(R"(<widget type="move_widget" startposx="abc" start_trans_level="300"/>)");
    widget->LoadFromStorage(again.Get());
    EXPECT_EQ(widget->GetAnchorLeft(), 5);
    EXPECT_EQ(widget->GetAnchorTop(), 6);
    EXPECT_EQ(widget->GetTransparentLevel(), 255);
    // The positions set by name; none of them is saved.
    widget->SetProperty("endposx", TVariant(50));
    widget->SetProperty("timetolive", TVariant(10));
    AdvanceTo(*widget, 5);
    EXPECT_EQ(widget->GetAnchorLeft(), 27); // 5 + round(22.5)
    Ref<IHierStorage> saved = SaveWidget(*widget);
    for (const char* key : {"startposx", "startposy", "endposx", "endposy", "start_trans_level", "end_trans_level"})
        EXPECT_EQ(ReadTextAttr(saved.Get(), key, "absent"), "absent") << key;
    // Made in code: every position 0, both levels and the opacity 255.
    Ref<TMoveWidget> made = Create<TMoveWidget>();
    EXPECT_EQ(made->GetTransparentLevel(), 255);
}

TEST_F(MotionWidgetTest, ACircularMotionInterpolatesAngleAndRadiusAboutItsCentre)
{
    struct TCase {
        const char* points;
        int32_t t;
        double x, y;
    };
    const double h = 100 / std::sqrt(2.0);
    const TCase cases[] = {
        {R"(startposx="100" startposy="0" endposx="0" endposy="100")", 0, 100, 0},
        {R"(startposx="100" startposy="0" endposx="0" endposy="100")", 500, h, h},
        {R"(startposx="100" startposy="0" endposx="0" endposy="100")", 1000, 0, 100},
        // The radius grows from 50 to 100: 75 halfway.
        {R"(startposx="50" startposy="0" endposx="0" endposy="100")", 500, 75 / std::sqrt(2.0), 75 / std::sqrt(2.0)},
        // Starting in the left half it passes through the left side (angle pi) ...
        {R"(startposx="-100" startposy="1" endposx="-100" endposy="-1")", 500, -std::hypot(100.0, 1.0), 0},
        // ... starting in the right half, through angle 0.
        {R"(startposx="100" startposy="1" endposx="100" endposy="-1")", 500, std::hypot(100.0, 1.0), 0},
        // About a centre elsewhere: a quarter circle about (10, 20).
        {R"(centerx="10" centery="20" startposx="110" startposy="20" endposx="10" endposy="120")", 500, 10 + h, 20 + h},
    };
    for (const TCase& c : cases) {
        Ref<TCircularMotionWidget> widget =
            LoadMotion<TCircularMotionWidget>(std::string(R"(timetolive="1000" )") + c.points);
        ASSERT_TRUE(widget);
        AdvanceTo(*widget, c.t);
        EXPECT_NEAR(widget->GetAnchorLeft(), c.x, 1e-9) << c.points << " t " << c.t;
        EXPECT_NEAR(widget->GetAnchorTop(), c.y, 1e-9) << c.points << " t " << c.t;
    }
}

} // namespace
} // namespace glint::test
