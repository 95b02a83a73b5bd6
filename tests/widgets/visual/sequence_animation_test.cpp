// The sequence animation widget: which entry stands at which time (forwards and reversed), its
// play state machine, the pictures of single frames, and its XML.
#include <gtest/gtest.h>

#include "visual_fixture.h"
#include "widgets/visual/sequence_animation_widget.h"

namespace glint::test {
namespace {

// Tests that drive one widget over a small sheet and read back its entry index, its sheet frame
// and its play state. The constructor registers the sheet under the name that Load writes as the
// resource, so the picture exists before the widget is built. A test then moves the widget by
// ShowAtTime, Update or a property and compares the result. An entry index counts within the list
// of three, while GetFrame gives the sheet frame that the entry names. Where reports matter,
// Reports is called once beforehand to drain what setting up has posted.
class SequenceAnimationTest : public VisualTest {
protected:
    SequenceAnimationTest()
    {
        // Eight 8 x 8 sheet frames in a row, frame f filled with colour 0xFF000010 * (f + 1).
        Ref<TTestPicture> sheet = AddTestResource<TTestPicture>(Engine(), "sheet");
        // The integer division puts columns 24..31 in frame 3, so they get (3 + 1) * 0x10 and the
        // colour 0xFF000040. No two frames share a colour, so a single pixel tells which one was
        // drawn.
        sheet->SetPicture(MakePicture(64, 8, [](int x, int) { return 0xFF000000u | uint32_t(x / 8 + 1) * 0x10u; }));
    }

    // Entries showing sheet frames 5, 6 and 7 for 100, 200 and 100 ms.
    static Ref<TSequenceAnimationWidget> Load(std::string_view attributes)
    {
        // The first and third entries give no duration and take the default of 100, so the list
        // lasts 100 + 200 + 100 = 400 ms. The attributes land inside the opening tag and must be
        // attribute text.
        return LoadWidget<TSequenceAnimationWidget>(
            R"(<widget type="sequence_animation_widget" visible="yes" resourcename="sheet" width="8" height="8" )"
            R"(resourcewidth="64" framescount="8" default_duration="100" )" +
            std::string(attributes) +
            R"(><frame subimage_index="5"/><frame subimage_index="6" duration="200"/><frame subimage_index="7"/></widget>)");
    }
};

TEST_F(SequenceAnimationTest, TheEntryAtATimeShowsTheEarlierEntryOnABoundary)
{
    struct TCase {
        int64_t t;
        int32_t forwards, reversed;
    };
    // Forwards the entries span 0..100, 100..300, 300..400; reversed 0..100 is the last entry.
    const TCase cases[] = {
        {0, 0, 2},   {50, 0, 2},  {100, 0, 2}, {101, 1, 1}, {300, 1, 1},
        {301, 2, 0}, {398, 2, 0}, {399, 2, 0}, // 399 is the total less one: the last entry
    };
    for (const bool reverse : {false, true}) {
        Ref<TSequenceAnimationWidget> widget = Load(reverse ? R"(reverse="yes")" : "");
        // One widget serves all the times, so each call has to find its entry from t alone.
        // Reversed, t = 101 falls in the middle span and gives entry 1, while 301 falls in the
        // last span and gives entry 0.
        for (const TCase& c : cases) {
            widget->ShowAtTime(c.t);
            const int32_t expected = reverse ? c.reversed : c.forwards;
            EXPECT_EQ(widget->GetSequenceIndex(), expected) << "t " << c.t << (reverse ? " reversed" : "");
            // The entries name sheet frames 5, 6 and 7 in order, so entry i shows frame 5 + i in
            // either direction.
            EXPECT_EQ(widget->GetFrame(), 5 + expected);
        }
    }
}

TEST_F(SequenceAnimationTest, PlayTimeRules)
{
    using A = TBaseAnimationWidget;
    struct TStep {
        int32_t dt;
        int32_t index;
        int32_t state;
    };
    struct TCase {
        const char* attributes;
        std::vector<TStep> steps;
    };
    // Each dt is added to the clock. The first case reaches 0, 150, 350 and 400, and stops at 400
    // because that is the whole duration. In the looping case 450 lies 50 ms into the 100 ms cycle
    // delay, and 60 more passes its end at 500, so play begins again on entry 0.
    const TCase cases[] = {
        {"", {{0, 0, A::kPlaying}, {150, 1, A::kPlaying}, {200, 2, A::kPlaying}, {50, 2, A::kStopped}}},
        {R"(stoponfirst="yes")", {{0, 0, A::kPlaying}, {400, 0, A::kStopped}}},
        // Reversed it starts on the last entry, and "stoponfirst" rests on the first index of
        // the play: the last entry.
        {R"(reverse="yes")", {{0, 2, A::kPlaying}, {150, 1, A::kPlaying}, {250, 0, A::kStopped}}},
        {R"(reverse="yes" stoponfirst="yes")", {{400, 2, A::kStopped}}},
        {R"(startdelaytime="50")", {{30, 0, A::kStartDelay}, {40, 0, A::kPlaying}, {150, 1, A::kPlaying}}},
        {R"(loop="yes" cycledelaytime="100")",
         {{0, 0, A::kPlaying}, {450, 0, A::kCycleDelay}, {60, 0, A::kPlaying}, {150, 1, A::kPlaying}}},
    };
    for (const TCase& c : cases) {
        Ref<TSequenceAnimationWidget> widget = Load(c.attributes);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            widget->Update(c.steps[i].dt);
            EXPECT_EQ(widget->GetSequenceIndex(), c.steps[i].index) << c.attributes << ", step " << i;
            EXPECT_EQ(widget->GetState(), c.steps[i].state) << c.attributes << ", step " << i;
        }
    }
}

TEST_F(SequenceAnimationTest, ALoopOfNoDurationEndsEachStep)
{
    for (const char* frames : {"", R"(<frame duration="0"/><frame duration="0"/>)"}) {
        Ref<TSequenceAnimationWidget> widget = LoadWidget<TSequenceAnimationWidget>(
            std::string(R"(<widget type="sequence_animation_widget" loop="yes">)") + frames + "</widget>");
        // With a total of 0 there is no cycle length to wrap the clock by, yet each Update has to
        // return. The clock keeps the plain sum, 3 * 25 = 75.
        for (int i = 0; i < 3; ++i) widget->Update(25);
        EXPECT_EQ(widget->GetProperty("currenttime"), TVariant(75)) << frames;
        EXPECT_EQ(widget->GetTotalDuration(), 0);
    }
}

TEST_F(SequenceAnimationTest, AFrameImageShowsThatSheetFrameAndLeavesTheWidgetAsItWas)
{
    Ref<TSequenceAnimationWidget> widget = Load("");
    Add(widget);
    // A step of 0 puts the widget on its first entry without moving the clock, so there is a known
    // frame to compare with afterwards.
    widget->Update(0);
    ASSERT_EQ(widget->GetFrame(), 5);
    (void)Reports();
    ISequenceAnimationWidget& sequence = *widget;
    EXPECT_EQ(sequence.GetFramesCount(), 8);
    // The argument is a sheet frame and not an entry index: frame 3 is in none of the three
    // entries.
    const Ref<ISurface> image = sequence.GetFrameImage(3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 8);
    EXPECT_EQ(image->GetPixel(4, 4), 0xFF000040u);
    EXPECT_EQ(widget->GetFrame(), 5);
    EXPECT_TRUE(Reports().empty()) << "the picture on the screen did not change";
}

TEST_F(SequenceAnimationTest, SettingAnEntryByNameIgnoresTheCurrentOneAndThoseOutsideTheList)
{
    Ref<TSequenceAnimationWidget> widget = Load("");
    // Before the first update no entry is current, which reads as -1. Writing -1 later does not
    // bring that state back.
    EXPECT_EQ(widget->GetProperty("currentframe"), TVariant(-1));
    widget->SetProperty("currentframe", TVariant(2));
    EXPECT_EQ(widget->GetFrame(), 7);
    for (const int32_t outside : {-1, 3, 99}) {
        widget->SetProperty("currentframe", TVariant(outside));
        EXPECT_EQ(widget->GetSequenceIndex(), 2) << outside;
    }
    // The widget joins the scene only here, so that the two calls below can be told apart by
    // whether they post a report.
    Add(widget);
    (void)Reports();
    widget->SetSequenceFrame(2);
    EXPECT_TRUE(Reports().empty());
    widget->SetSequenceFrame(0);
    EXPECT_FALSE(Reports().empty());
}

TEST_F(SequenceAnimationTest, LoadsAndSavesItsFrames)
{
    Ref<TSequenceAnimationWidget> widget = Load("");
    ASSERT_EQ(widget->GetSequence().size(), 3u);
    EXPECT_EQ(widget->GetSequence()[1].duration, 200);
    EXPECT_EQ(widget->GetSequence()[2].duration, 100) << "the default duration";
    EXPECT_EQ(widget->GetProperty("animationtime"), TVariant(400));
    // A new default changes no loaded frame.
    widget->SetProperty("default_duration", TVariant(40));
    // Each loaded frame holds its own resolved duration, so the first one still has 100 although
    // its element named none.
    EXPECT_EQ(widget->GetProperty("default_duration"), TVariant(40));
    EXPECT_EQ(widget->GetSequence()[0].duration, 100);

    Ref<IHierStorage> saved = SaveWidget(*widget);
    EXPECT_EQ(ReadTextAttr(saved.Get(), "default_duration", ""), "40");
    ASSERT_EQ(saved->GetChildCount("frame"), 3);
    Ref<IHierStorage> second = saved->GetChild("frame", 1);
    EXPECT_EQ(ReadTextAttr(second.Get(), "subimage_index", ""), "6");
    EXPECT_EQ(ReadTextAttr(second.Get(), "duration", ""), "200");
    Ref<IHierStorage> third = saved->GetChild("frame", 2);
    EXPECT_EQ(ReadTextAttr(third.Get(), "duration", ""), "100") << "differs from the new default";
    // A duration is left out when it equals the default at the time of saving. With the default at
    // 40 the third frame had to write its 100, or loading would have given it 40.
    widget->SetDefaultDuration(100);
    saved = SaveWidget(*widget);
    EXPECT_EQ(ReadTextAttr(saved->GetChild("frame", 2).Get(), "duration", "absent"), "absent");
}

} // namespace
} // namespace glint::test
