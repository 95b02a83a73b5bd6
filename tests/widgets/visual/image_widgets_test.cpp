// The image, animation and blink widgets: what they draw from their resources, their hit test,
// their properties and XML, and the time rules of the animation and blink state machines.
#include <gtest/gtest.h>

#include "visual_fixture.h"
#include "widgets/visual/animation_widget.h"
#include "widgets/visual/blink_widget.h"
#include "widgets/visual/image_widget.h"

namespace glint::test {
namespace {

// The tests pair a Pattern picture, whose pixels are computed from their coordinates, with small
// widgets loaded from XML, so that a pixel on the target tells which source pixel it came from.
class ImageWidgetTest : public VisualTest {
protected:
    // A picture resource of the pattern's pixels, opaque.
    TTestPicture& AddPicture(std::string_view name, int width, int height,
                             const std::function<uint32_t(int, int)>& pixel = Pattern, bool alpha = false)
    {
        // The local Ref ends with this method, so the returned reference is good only while
        // something else, such as the engine, holds the resource. It must not be used after the
        // resource has been removed.
        Ref<TTestPicture> picture = AddTestResource<TTestPicture>(Engine(), name);
        EXPECT_TRUE(picture);
        picture->SetPicture(MakePicture(width, height, pixel, alpha));
        return *picture;
    }
};

// The attributes are pasted into the element as they are, so callers pass well-formed XML with its
// own quotes. The element closes itself, which leaves no room for children.
template <class W>
Ref<W> Load(std::string_view type, std::string_view attributes)
{
    return LoadWidget<W>("<widget type=\"" + std::string(type) + "\" visible=\"yes\" " + std::string(attributes) +
                         "/>");
}

TEST_F(ImageWidgetTest, DrawsTheRectangleOfTheImageThatItsSizeAndResourceCornerName)
{
    AddPicture("pic", 160, 60);
    // A target wider than the widget is needed to see that drawing stops at column 100 and later
    // reaches column 119.
    target = MakePicture(130, 60, [](int, int) { return kBackground; });
    TImageWidget* image = Add(Load<TImageWidget>("image_widget", R"(resourcename="pic" width="100" height="50" resourceleft="20")"));
    // The left edge is the resource corner 20 and the right edge is 20 + 100 = 120; the image
    // itself goes on to 160.
    EXPECT_EQ(image->GetSourceRect(), (TRect{20, 0, 120, 50}));
    DrawOnTarget(*image);
    EXPECT_EQ(target->GetPixel(0, 0), Pattern(20, 0));
    EXPECT_EQ(target->GetPixel(99, 49), Pattern(119, 49));
    // The image has more columns here, so an untouched pixel proves that the widget's width cuts
    // the drawing off.
    EXPECT_EQ(target->GetPixel(100, 49), kBackground);
    // A wider widget takes a wider rectangle of the image.
    image->SetWidth(120);
    EXPECT_EQ(image->GetSourceRect(), (TRect{20, 0, 140, 50}));
    DrawOnTarget(*image);
    EXPECT_EQ(target->GetPixel(119, 10), Pattern(139, 10));
}

TEST_F(ImageWidgetTest, FillColorDrawsTheColourThroughTheImagesAlphaInTheBlendMode)
{
    // The opaque half is black so that its own colour appearing in place of the fill colour would
    // be noticed.
    AddPicture("mask", 8, 8, [](int x, int) { return x < 4 ? 0xFF000000u : 0x00000000u; }, true);
    Ref<TImageWidget> image = Load<TImageWidget>(
        "image_widget", R"(resourcename="mask" width="8" height="8" drawmode="fillcolor" fillcolor="$FF00FF00")");
    Add(image);
    DrawOnTarget(*image);
    EXPECT_EQ(target->GetPixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(target->GetPixel(4, 3), kBackground);

    // The blend mode reaches the surface: the same draw made directly gives the same pixels.
    image->SetProperty("blendingmode", TVariant(int32_t{kBlendAddition}));
    DrawOnTarget(*image);
    Ref<TSurface> expected = MakePicture(64, 48, [](int, int) { return kBackground; });
    Ref<IImageResource> mask = Query<IImageResource>(Engine().GetResource("mask"));
    // The direct call uses the same colour, surface, 8 x 8 rectangles and full level, so a blend
    // mode lost on its way from the property shows as a different pixel.
    expected->DrawColor(0xFF00FF00u, mask->GetSurface().Get(), {0, 0, 8, 8}, {0, 0, 8, 8}, 255, kBlendAddition);
    // The row crosses both halves of the mask, so the opaque and the clear pixels are both
    // compared.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(target->GetPixel(x, 2), expected->GetPixel(x, 2)) << x;
}

TEST_F(ImageWidgetTest, WithoutItsResourceItDrawsNothingAndAReplacedResourceIsFoundAtOnce)
{
    // The widget names a resource that does not exist yet, which must neither fail the load nor
    // the draw.
    TImageWidget* image = Add(Load<TImageWidget>("image_widget", R"(resourcename="late" width="4" height="4")"));
    DrawOnTarget(*image);
    EXPECT_EQ(target->GetPixel(0, 0), kBackground);
    // With no picture there is no alpha to test, so even a point within the bounds is no hit.
    EXPECT_FALSE(image->PointInside({1, 1}, false));

    // The widget is not touched after this; the next draw has to find the new resource by its
    // name.
    AddPicture("late", 4, 4, [](int, int) { return 0xFF0000FFu; });
    DrawOnTarget(*image);
    EXPECT_EQ(target->GetPixel(0, 0), 0xFF0000FFu);
    // The same name comes back with a red picture in place of the blue one. A widget that held on
    // to what it found before would still draw blue.
    Engine().RemoveResource("late");
    AddPicture("late", 4, 4, [](int, int) { return 0xFFFF0000u; });
    DrawOnTarget(*image);
    EXPECT_EQ(target->GetPixel(0, 0), 0xFFFF0000u);
}

TEST_F(ImageWidgetTest, ATransparentPixelIsNoHitAndTheWidgetBehindGetsTheClick)
{
    // Both halves have the same colour bits and differ only in alpha, so nothing but the alpha can
    // decide the hit.
    AddPicture("half", 8, 8, [](int x, int) { return x < 4 ? 0xFF112233u : 0x00112233u; }, true);
    root->SetMouseStop(true);
    // The sprite covers exactly the same square as the image added after it, so a click can reach
    // it only through the image's clear half.
    Ref<TSceneSprite> behind = MakeSprite("behind", 10, 10, 8, 8, 0xFF808080u);
    behind->SetMouseStop(true);
    Add(behind);
    TImageWidget* image = Add(Load<TImageWidget>(
        "image_widget", R"(name="front" resourcename="half" width="8" height="8" anchor_left="10" anchor_top="10" mousestop="yes" resourceleft="0")"));
    // Screen x 12 is column 2 of the image, which is opaque; x 15 below is column 5, which is
    // clear.
    EXPECT_EQ(root->WidgetAt({12, 12}).Get(), static_cast<IWidget*>(image));
    EXPECT_EQ(root->WidgetAt({15, 12}).Get(), static_cast<IWidget*>(behind.Get()));
    // The hit test reads the image at the resource corner: moved by two, the opaque half moves.
    image->SetResourceLeft(2);
    // Column 2 of the widget now reads image column 4, the first clear one, while column 1 reads
    // column 3, the last opaque one.
    EXPECT_FALSE(image->PointInside({12, 12}, false));
    EXPECT_TRUE(image->PointInside({11, 12}, false));
    // Passing true does not lift the test against the bounds.
    EXPECT_FALSE(image->PointInside({0, 0}, true)) << "outside the bounds";
}

TEST_F(ImageWidgetTest, PropertiesMarkARedrawWhenTheyChange)
{
    AddPicture("pic", 16, 16);
    struct TCase {
        const char* property;
        TVariant value;
        bool reports;
    };
    // Setting the value a property already has reports nothing, as with resourceleft 0 or the name
    // "pic", and neither does the text "white" for the colour.
    const TCase cases[] = {
        {"resourceleft", TVariant(0), false},      {"resourceleft", TVariant(3), true},
        {"resourcetop", TVariant(2), true},        {"drawmode", TVariant(1), true},
        {"blendingmode", TVariant(0), false},      {"blendingmode", TVariant(4), true},
        {"fillcolor", TVariant("0"), false},       {"fillcolor", TVariant("$FFFFFFFF"), true},
        {"fillcolor", TVariant("white"), false},   {"resourcename", TVariant("pic"), false},
        {"resourcename", TVariant("other"), true},
    };
    for (const TCase& c : cases) {
        // Each case gets its own widget, so every value is compared with the loaded state and not
        // with the case before. The reports from loading and adding are taken out first, or they
        // would count as the property's.
        TImageWidget* image = Add(Load<TImageWidget>("image_widget", R"(name="image" resourcename="pic" width="4" height="4")"));
        (void)Reports();
        image->SetProperty(c.property, c.value);
        EXPECT_EQ(!Reports().empty(), c.reports) << c.property << " = " << c.value.ToText();
        // Without clearing the root, the widgets of earlier cases would stay in the tree and could
        // add reports of their own.
        root->GetWidgets()->Clear();
    }
}

TEST_F(ImageWidgetTest, EveryKeyIsWrittenOnSave)
{
    // The blend mode is given by name, which must load as the constant and be saved as the same
    // name. The missing resourcetop has to be written all the same, as 0.
    Ref<TImageWidget> image = Load<TImageWidget>(
        "image_widget", R"(resourcename="pic" resourceleft="3" drawmode="fillcolor" blendingmode="overlay" fillcolor="$10203040")");
    EXPECT_EQ(image->GetBlendMode(), kBlendOverlay);
    Ref<IHierStorage> saved = SaveWidget(*image);
    EXPECT_EQ(ReadTextAttr(saved.Get(), "resourcename", ""), "pic");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "resourceleft", ""), "3");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "resourcetop", ""), "0");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "drawmode", ""), "fillcolor");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "blendingmode", ""), "overlay");
    // Read as a colour and not as text, so the test does not depend on how the number is spelled.
    EXPECT_EQ(ReadColorAttr(saved.Get(), "fillcolor", 0), 0x10203040u);
    // A widget loaded with no attributes still writes its modes, under the names of their
    // defaults.
    Ref<IHierStorage> plain = SaveWidget(*Load<TImageWidget>("image_widget", ""));
    EXPECT_EQ(ReadTextAttr(plain.Get(), "drawmode", ""), "copyrect");
    EXPECT_EQ(ReadTextAttr(plain.Get(), "blendingmode", ""), "normal");
}

// --- animation ----------------------------------------------------------------------------------

TEST_F(ImageWidgetTest, SheetFramesRunLeftToRightThenTopToBottom)
{
    // 256 wide with frames of 64: four columns, so frame 5 is column 1 of row 1.
    AddPicture("sheet", 256, 128);
    TAnimationWidget* animation = Add(Load<TAnimationWidget>(
        "animation_widget",
        R"(resourcename="sheet" width="64" height="64" resourcewidth="256" resourceheight="128" framescount="8")"));
    animation->SetProperty("currentframe", TVariant(5));
    EXPECT_EQ(animation->GetProperty("currentframe"), TVariant(5));
    DrawOnTarget(*animation);
    // Column 1 and row 1 of 64-pixel frames start at (64, 64) in the sheet.
    EXPECT_EQ(target->GetPixel(0, 0), Pattern(64, 64));
    // The target is only 48 rows high, so the frame is cut at its bottom and the last visible
    // pixel is 64 + 63 = 127 across and 64 + 47 = 111 down.
    EXPECT_EQ(target->GetPixel(63, 47), Pattern(127, 111));
}

TEST_F(ImageWidgetTest, FramesTheSheetOrThePictureDoesNotHoldWholeDrawNothing)
{
    AddPicture("sheet", 64, 32);
    struct TCase {
        const char* attributes;
        int32_t frame;
    };
    // With 16-pixel frames the 64 x 32 picture holds four columns and two rows, frames 0 to 7.
    // Frame 8 would start at y 32, below the picture; a sheet height of 16 leaves one row, so
    // frame 4 is the first past it; and a corner at 56 makes frame 0 end at 72, past 64.
    const TCase cases[] = {
        {R"(width="0" height="16" resourcewidth="64")", 0},                        // frames 0 wide
        {R"(width="80" height="16" resourcewidth="160")", 0},                      // wider than the picture
        {R"(width="16" height="16" resourcewidth="8")", 0},                        // no column
        {R"(width="16" height="16" resourcewidth="64")", 8},                       // below the picture
        {R"(width="16" height="16" resourcewidth="64" resourceheight="16")", 4},   // past the sheet
        {R"(width="16" height="16" resourcewidth="64")", -1},
        {R"(width="16" height="16" resourcewidth="64" resourceleft="56")", 0},     // reaching past the right
    };
    for (const TCase& c : cases) {
        Ref<TAnimationWidget> animation =
            Load<TAnimationWidget>("animation_widget", std::string(R"(resourcename="sheet" )") + c.attributes);
        Add(animation);
        animation->SetFrame(c.frame);
        DrawOnTarget(*animation);
        // A frame that is only partly held, such as the one starting at column 56, would still
        // colour this pixel if it were drawn clipped, so one pixel is enough to tell.
        EXPECT_EQ(target->GetPixel(0, 0), kBackground) << c.attributes << " frame " << c.frame;
        root->GetWidgets()->Clear();
    }
    // The last frame the picture holds is drawn.
    Ref<TAnimationWidget> last = Load<TAnimationWidget>(
        "animation_widget", R"(resourcename="sheet" width="16" height="16" resourcewidth="64")");
    Add(last);
    // Frame 7 is column 3 of row 1 and starts at (48, 16), so its last pixel is the picture's last
    // one, (63, 31).
    last->SetFrame(7);
    DrawOnTarget(*last);
    EXPECT_EQ(target->GetPixel(15, 15), Pattern(63, 31));
}

struct TFrameStep {
    // Milliseconds since the previous step, not since the start; the frame and state are those
    // expected right after that update.
    int32_t dt;
    int32_t frame;
    int32_t state;
};

// The steps run in order on one widget and its clock carries over between them, so a step means
// nothing without those before it. The active flag is checked against the state each time: it must
// be false exactly when the state is stopped.
void ExpectFrames(TAnimationWidget& animation, const std::vector<TFrameStep>& steps, const std::string& what)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        animation.Update(steps[i].dt);
        EXPECT_EQ(animation.GetFrame(), steps[i].frame) << what << ", step " << i;
        EXPECT_EQ(animation.GetState(), steps[i].state) << what << ", step " << i;
        EXPECT_EQ(animation.GetActive(), steps[i].state != TBaseAnimationWidget::kStopped) << what << ", step " << i;
    }
}

TEST_F(ImageWidgetTest, AnimationTimeRules)
{
    using A = TBaseAnimationWidget;
    struct TCase {
        const char* attributes;
        std::vector<TFrameStep> steps;
    };
    // Each frame lasts 100 ms. The step of 649 brings the clock to 999, still frame 9, and 1 ms
    // more ends the pass. With the start delay, 100 + 150 = 250 leaves 50 to play, and 590 leaves
    // 190, hence frame 1. In the cycle delay case 1200 + 400 is 1600, which is 100 ms into the
    // second pass, and 900 more ends that pass exactly.
    const TCase cases[] = {
        // Ten frames over 1000 ms: frame 3 at 350, then it rests on the last.
        {"", {{0, 0, A::kPlaying}, {350, 3, A::kPlaying}, {649, 9, A::kPlaying}, {1, 9, A::kStopped}, {500, 9, A::kStopped}}},
        // Reverse: 9 - 3 at 350, and the last index of the play is sheet frame 0.
        {R"(reverse="yes")", {{0, 9, A::kPlaying}, {350, 6, A::kPlaying}, {650, 0, A::kStopped}}},
        {R"(stoponfirst="yes")", {{0, 0, A::kPlaying}, {999, 9, A::kPlaying}, {1, 0, A::kStopped}}},
        {R"(stoponfirst="yes" reverse="yes")", {{1000, 9, A::kStopped}}},
        // A start delay of 200: past it the clock is taken modulo 200 and spent playing.
        {R"(startdelaytime="200")", {{100, 0, A::kStartDelay}, {150, 0, A::kPlaying}, {300, 3, A::kPlaying}}},
        {R"(startdelaytime="200")", {{590, 1, A::kPlaying}}},
        // Looping with a cycle delay of 500: 1200 ms are a pass and 200 ms of the delay.
        {R"(loop="yes" cycledelaytime="500")",
         {{0, 0, A::kPlaying}, {1200, 0, A::kCycleDelay}, {400, 1, A::kPlaying}, {900, 0, A::kCycleDelay}}},
        // Looping without a delay: straight on into the next pass.
        {R"(loop="yes")", {{2350, 3, A::kPlaying}}},
    };
    for (const TCase& c : cases) {
        // A new widget for each case, as the clock and state of the last one would otherwise run
        // on.
        Ref<TAnimationWidget> animation = Load<TAnimationWidget>(
            "animation_widget", std::string(R"(framescount="10" animationtime="1000" )") + c.attributes);
        ExpectFrames(*animation, c.steps, c.attributes);
    }
}

TEST_F(ImageWidgetTest, PhasesOfZeroLengthEndOnceAndTheStepGoesOn)
{
    // Every phase 0 ms long: each step ends, the clock moves on and the widget keeps answering.
    for (const char* attributes : {R"(loop="yes")", R"(loop="yes" startdelaytime="0" cycledelaytime="0")", ""}) {
        Ref<TAnimationWidget> animation =
            Load<TAnimationWidget>("animation_widget", std::string(R"(framescount="4" )") + attributes);
        // Five steps of 37 ms make the 185 checked below. The clock holds the full sum even for
        // the case without a loop, which has already stopped.
        for (int i = 0; i < 5; ++i) animation->Update(37);
        EXPECT_EQ(animation->GetProperty("currenttime"), TVariant(185)) << attributes;
    }
    // A pass of 0 ms that does not loop is over at once.
    Ref<TAnimationWidget> once = Load<TAnimationWidget>("animation_widget", R"(framescount="4")");
    once->Update(10);
    EXPECT_EQ(once->GetState(), TBaseAnimationWidget::kStopped);
    // Having stopped, it rests on the last of its four frames, as a pass of ordinary length would.
    EXPECT_EQ(once->GetFrame(), 3);
    // Time left after a zero start delay still plays.
    Ref<TAnimationWidget> played =
        Load<TAnimationWidget>("animation_widget", R"(framescount="4" animationtime="400" loop="yes")");
    played->Update(250);
    // Four frames over 400 ms are 100 ms each, so 250 ms falls in frame 2 and no part of the step
    // is lost to the delay.
    EXPECT_EQ(played->GetFrame(), 2);
}

TEST_F(ImageWidgetTest, LoopOnPlaysAStoppedAnimationAgainAndRestartStartsOver)
{
    Ref<TAnimationWidget> animation =
        Load<TAnimationWidget>("animation_widget", R"(framescount="4" animationtime="400" startdelaytime="100")");
    // The first update uses up the delay exactly, 100 modulo 100 leaving 0, so the following 400
    // ms are one whole pass.
    animation->Update(100);
    animation->Update(400);
    ASSERT_EQ(animation->GetState(), TBaseAnimationWidget::kStopped);
    // Switching the loop on is enough to wake a stopped animation, and it begins again with the
    // start delay and not with the first frame's play.
    animation->SetProperty("loop", TVariant(true));
    EXPECT_TRUE(animation->GetActive());
    EXPECT_EQ(animation->GetState(), TBaseAnimationWidget::kStartDelay);
    EXPECT_EQ(animation->GetProperty("loop"), TVariant(true));

    animation->Restart();
    // Restarting sets the clock back to 0, so the time already played does not shorten the new
    // start delay.
    EXPECT_EQ(animation->GetProperty("currenttime"), TVariant(0));
    EXPECT_EQ(animation->GetState(), TBaseAnimationWidget::kStartDelay);
    animation->Update(150); // past the delay: the clock is 150 mod 100
    animation->Update(200);
    // The 50 ms left over from the delay and the 200 ms of the second update make 250, which is
    // frame 2.
    EXPECT_EQ(animation->GetFrame(), 2);
}

TEST_F(ImageWidgetTest, AnimationPropertiesAndXml)
{
    Ref<TAnimationWidget> animation = Load<TAnimationWidget>(
        "animation_widget", R"(framescount="6" animationtime="600" reverse="yes" resourcewidth="96")");
    EXPECT_EQ(animation->GetProperty("framescount"), TVariant(6));
    EXPECT_EQ(animation->GetProperty("animationtime"), TVariant(600));
    EXPECT_EQ(animation->GetProperty("reverse"), TVariant(true));
    // The property takes a position in the play, while GetFrame returns the sheet frame. For six
    // frames in reverse, position 1 is 5 - 1 = 4.
    animation->SetProperty("currentframe", TVariant(1)); // index 1 of a reversed play
    EXPECT_EQ(animation->GetFrame(), 4);
    // Writing to this property is ignored without an error, so the count stays at the loaded 6.
    animation->SetProperty("framescount", TVariant(2));
    EXPECT_EQ(animation->GetFramesCount(), 6) << "read only";
    // Boolean properties accept the text form used in the XML as well as a real boolean.
    animation->SetProperty("stoponfirst", TVariant("yes"));
    EXPECT_TRUE(animation->GetStopOnFirst());

    Ref<IHierStorage> saved = SaveWidget(*animation);
    // All the keys are expected, including those never given in the XML; the fallback "absent"
    // cannot be mistaken for a written value.
    for (const char* key : {"resourcewidth", "resourceheight", "framescount", "startdelaytime", "cycledelaytime", "loop",
                            "reverse", "stoponfirst", "animationtime"})
        EXPECT_NE(ReadTextAttr(saved.Get(), key, "absent"), "absent") << key;
    EXPECT_EQ(ReadTextAttr(saved.Get(), "stoponfirst", ""), "yes");
}

// --- blink --------------------------------------------------------------------------------------

struct TLevelStep {
    // Milliseconds since the previous update; the level and state are those expected right after
    // it.
    int32_t dt;
    int level;
    int32_t state;
};

TEST_F(ImageWidgetTest, BlinkTimeRules)
{
    using B = TBlinkWidget;
    struct TCase {
        const char* attributes;
        std::vector<TLevelStep> steps;
    };
    // The periods differ in length so that a mix-up of the rising and the falling part changes the
    // levels.
    const char* kLevels = R"(firstperiod="200" secondperiod="300" start_transparentlevel="0" peak_transparentlevel="255" )";
    // Levels are cut to whole numbers: 100 of 200 ms gives 127.5, expected as 127, and 100 ms into
    // the fall gives 255 - 85 = 170. With the delay of 50, a clock of 60 leaves 10 ms, which is
    // 12.75 and so 12. In the looping case 600 + 200 is 800, and taking off the 700 ms cycle
    // leaves 100, again 127; another 100 ms reaches the peak.
    const TCase cases[] = {
        // Up to 255 over 200 ms, down to 0 over 300: 127 at 100 and 170 at 300, then at rest.
        {"", {{0, 0, B::kBlinking}, {100, 127, B::kBlinking}, {200, 170, B::kBlinking}, {200, 0, B::kStopped}}},
        {R"(end_transparentlevel="60")", {{500, 60, B::kStopped}}},
        {R"(end_transparentlevel="60" stoponfirst="yes")", {{500, 0, B::kStopped}}},
        // A start delay of 50: past it the clock is taken modulo 50.
        {R"(startdelaytime="50")", {{40, 0, B::kStartDelay}, {20, 12, B::kBlinking}}},
        // Looping: 600 ms are a blink and 100 ms of a 200 ms cycle delay, then the next blink.
        {R"(loop="yes" cycledelaytime="200")",
         {{600, 0, B::kCycleDelay}, {200, 127, B::kBlinking}, {100, 255, B::kBlinking}}},
    };
    for (const TCase& c : cases) {
        // Every case starts from a newly loaded widget, since the steps build on the clock of the
        // ones before.
        Ref<TBlinkWidget> blink = Load<TBlinkWidget>("blink_widget", std::string(kLevels) + c.attributes);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            blink->Update(c.steps[i].dt);
            EXPECT_EQ(blink->GetTransparentLevel(), c.steps[i].level) << c.attributes << ", step " << i;
            EXPECT_EQ(blink->GetState(), c.steps[i].state) << c.attributes << ", step " << i;
        }
    }
}

TEST_F(ImageWidgetTest, ALoopingBlinkWithALoopCountDiesAfterItsLastBlink)
{
    // Three blinks must end the widget, while a count of 0 means no limit.
    for (const int loops : {3, 0}) {
        Ref<TBlinkWidget> blink = Load<TBlinkWidget>(
            "blink_widget", R"(firstperiod="50" secondperiod="50" peak_transparentlevel="200" loop="yes" loops_count=")" +
                                std::to_string(loops) + "\"");
        int ms = 0;
        // The limit of 1000 ms is what ends the loop for a count of 0, after ten blinks.
        while (ms < 1000 && !blink->GetDead()) {
            blink->Update(10);
            ms += 10;
        }
        if (loops > 0) {
            EXPECT_TRUE(blink->GetDead());
            // A blink is 50 + 50 ms and the step of 10 divides that evenly, so the widget must die
            // on the very update that completes the third blink, at 300 ms.
            EXPECT_EQ(ms, loops * 100) << "each blink is 100 ms";
            EXPECT_EQ(blink->GetState(), TBlinkWidget::kStopped);
        } else {
            EXPECT_FALSE(blink->GetDead()) << "0 blinks for ever";
            // After ten full blinks it is still running.
            EXPECT_TRUE(blink->GetActive());
        }
    }
}

TEST_F(ImageWidgetTest, BlinkLevelsOfLongPeriodsDoNotOverflow)
{
    // Each period is 2 to the 30th, so the two together no longer fit a signed 32-bit number, and
    // neither does the elapsed time multiplied by the level of 255.
    Ref<TBlinkWidget> blink = Load<TBlinkWidget>(
        "blink_widget", R"(firstperiod="1073741824" secondperiod="1073741824" peak_transparentlevel="255")");
    blink->Update(1 << 29);
    // Half of the first period has passed, so the level is half of 255, cut to 127.
    EXPECT_EQ(blink->GetTransparentLevel(), 127);
    // Periods of 0 ms: the blink is over at once, and a looping one goes on without dividing.
    Ref<TBlinkWidget> empty = Load<TBlinkWidget>(
        "blink_widget", R"(firstperiod="0" secondperiod="0" loop="yes" start_transparentlevel="9")");
    for (int i = 0; i < 4; ++i) empty->Update(25);
    // No end level is given, so it follows the start level and the blink stays at 9 throughout.
    EXPECT_EQ(empty->GetTransparentLevel(), 9);
}

TEST_F(ImageWidgetTest, BlinkDefaultsFollowTheFirstPeriodAndTheStartLevel)
{
    Ref<TBlinkWidget> blink =
        Load<TBlinkWidget>("blink_widget", R"(firstperiod="40" start_transparentlevel="30" peak_transparentlevel="90")");
    // Neither value is in the XML: the second period takes the 40 of the first, and the end level
    // takes the 30 of the start.
    EXPECT_EQ(blink->GetProperty("secondperiod"), TVariant(40));
    EXPECT_EQ(blink->GetProperty("end_transparentlevel"), TVariant(30));
    Ref<IHierStorage> saved = SaveWidget(*blink);
    // The values taken over are saved as numbers of their own, so a saved widget no longer depends
    // on the defaults.
    EXPECT_EQ(ReadTextAttr(saved.Get(), "secondperiod", ""), "40");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "end_transparentlevel", ""), "30");
    EXPECT_EQ(ReadTextAttr(saved.Get(), "loops_count", "absent"), "absent");
    EXPECT_EQ(blink->GetProperty("loops_count"), TVariant::Null()) << "not a property";
    Ref<TBlinkWidget> made = Create<TBlinkWidget>();
    // A widget made in code has a first period of 1 ms and not 0.
    EXPECT_EQ(made->GetFirstPeriod(), 1);

    // Switching loop on makes a stopped blink start again; there is no restart of its own.
    blink->Update(100);
    ASSERT_EQ(blink->GetState(), TBlinkWidget::kStopped);
    // Unlike the animation's, this call leaves a stopped blink as it is.
    blink->Restart();
    EXPECT_EQ(blink->GetState(), TBlinkWidget::kStopped);
    // The text "yes" serves as a boolean here too, and the blink begins again with its start
    // delay.
    blink->SetProperty("loop", TVariant("yes"));
    EXPECT_EQ(blink->GetState(), TBlinkWidget::kStartDelay);
    EXPECT_TRUE(blink->GetActive());
}

} // namespace
} // namespace glint::test
