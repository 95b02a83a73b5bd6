// The widget's clock: Advance scales by time_rate and rounds half to even, Update does not;
// the time to live counts from clock 0; Restart and Show; the function bound to properties by
// link name; redefined params; sounds.
#include <limits>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/sound_cues.h"
#include "widgets/functions/function.h"

namespace glint::test {
namespace {

// Widgets are stepped either directly or by whole screen frames, and their clock and whatever
// follows it are checked. Ownership is the turning point in many of these tests: adding a widget
// to a group sets up its bound function, applies its redefined params and gives it an engine for
// its sounds. Before that the clock already runs, but those parts stand still. The tests therefore
// check a value before the add and again after it, and the order of load, add and frame matters.
class TimeTest : public WidgetTest {};

TEST_F(TimeTest, AdvanceScalesByTheTimeRateRoundingHalfToEvenAndUpdateDoesNot)
{
    struct Case {
        double rate;
        int32_t dt;
        int32_t advanced;
    };
    // The halves show the rounding: 0.5 x 5 = 2.5 gives 2, 0.5 x 7 = 3.5 gives 4, 1.5 x 3 = 4.5
    // gives 4 and 1.5 x 5 = 7.5 gives 8. A negative rate runs the clock backwards, and a product
    // too large for 32 bits stops at the largest value.
    const Case cases[] = {
        {1.0, 5, 5},   {0.5, 5, 2},   {0.5, 7, 4},     {1.5, 3, 4},   {1.5, 5, 8},
        {0.0, 40, 0},  {-1.0, 5, -5}, {2.0, -3, -6},   {1e12, 10, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        Ref<TSceneSprite> widget = MakeSprite("w", 0, 0, 1, 1, 0);
        widget->SetTimeRate(c.rate);
        widget->Advance(c.dt);
        EXPECT_EQ(widget->GetCurrentTime(), c.advanced) << "rate " << c.rate << ", dt " << c.dt;
        // Back to zero, so that the plain step is measured alone and not on top of the scaled one.
        widget->SetCurrentTime(0);
        widget->Update(c.dt);
        EXPECT_EQ(widget->GetCurrentTime(), c.dt) << "Update is the plain step";
    }
}

TEST_F(TimeTest, TheClockSaturatesInsteadOfWrapping)
{
    Ref<TSceneSprite> widget = MakeSprite("w", 0, 0, 1, 1, 0);
    // Only 5 below the limit, so a plain addition of 100 would overflow.
    widget->SetCurrentTime(std::numeric_limits<int32_t>::max() - 5);
    widget->Update(100);
    EXPECT_EQ(widget->GetCurrentTime(), std::numeric_limits<int32_t>::max());
}

TEST_F(TimeTest, TimeToLiveCountsFromClockZeroAndTheDelayComesOnTop)
{
    Ref<IWidget> widget = LoadWidget(R"(<widget type="scene_sprite" timetolive="100" currenttime="-50"/>)");
    ASSERT_TRUE(widget);
    int elapsed = 0;
    // The bound on elapsed ends the loop if the widget never dies. Otherwise it takes 50 to bring
    // the clock from -50 to 0 and 100 more to use up the time to live, and the widget is dead as
    // soon as the clock reaches 100.
    while (!widget->GetDead() && elapsed < 1000) {
        widget->Advance(10);
        elapsed += 10;
    }
    EXPECT_EQ(elapsed, 150);
}

TEST_F(TimeTest, DeadAndPausedChildrenStandStillAndDeadOnesGo)
{
    Ref<TSceneSprite> paused = MakeSprite("paused", 0, 0, 1, 1, 0);
    Ref<TSceneSprite> running = MakeSprite("running", 0, 0, 1, 1, 0);
    Add(paused)->SetPaused(true);
    Add(running);
    screen->Frame(10);
    EXPECT_EQ(paused->GetCurrentTime(), 0);
    EXPECT_EQ(running->GetCurrentTime(), 10);
    running->SetDead(true);
    // The dead widget is taken out of the group without another step, so its clock stays at 10.
    // The test's own reference keeps it alive for the checks after its removal.
    screen->Frame(10);
    EXPECT_EQ(running->GetCurrentTime(), 10);
    EXPECT_EQ(running->GetOwner(), nullptr);
    EXPECT_EQ(root->GetWidgets()->GetCount(), 1);
}

TEST_F(TimeTest, RestartAndShow)
{
    Ref<TSceneSprite> widget = MakeSprite("w", 0, 0, 1, 1, 0);
    Add(widget);
    // A negative clock is a start delay. Restart goes to 0, not back to this value, and also lifts
    // the pause.
    widget->SetCurrentTime(-300);
    widget->SetPaused(true);
    widget->Restart();
    EXPECT_EQ(widget->GetCurrentTime(), 0) << "the start delay is not restored";
    EXPECT_FALSE(widget->GetPaused());
    EXPECT_TRUE(widget->GetUpdated());
    // Hiding pauses the widget and showing resumes it, so visibility and pause change together
    // here.
    widget->Show(false);
    EXPECT_FALSE(widget->GetVisible());
    EXPECT_TRUE(widget->GetPaused());
    widget->Show(true);
    EXPECT_TRUE(widget->GetVisible());
    EXPECT_FALSE(widget->GetPaused());
}

// A sum bound to the widget: result "anchor_left" = input "currenttime" + 10 (+ the offset
// input, which names whatever the case gives it).
std::string BoundSum(std::string_view offsetLink)
{
    // Column 0 holds the result and column 1 the inputs to add. An input is linked by its own name
    // unless outname gives another, so currenttime reads the widget's clock, while ten matches no
    // property and keeps its value of 10.
    return std::string(R"(<widget type="scene_sprite" name="moving" visible="yes" width="2" height="2">)"
                       R"(<function_widget type="function_sum" name="f"><paramspace><paramdefs>)"
                       R"(<paramdef name="anchor_left" col="0" row="0" static="yes"/>)"
                       R"(<paramdef name="currenttime" col="1" row="0" static="yes"/>)"
                       R"(<paramdef name="ten" col="1" row="1" static="yes" value="10"/>)"
                       R"(<paramdef name="offset" outname=")") +
           std::string(offsetLink) +
           R"(" col="1" row="2" static="yes"/></paramdefs></paramspace></function_widget></widget>)";
}

TEST_F(TimeTest, TheBoundFunctionMovesTheWidgetWithItsClock)
{
    Ref<TSceneSprite> widget = LoadWidget<TSceneSprite>(BoundSum("nothing_here"));
    ASSERT_TRUE(widget);
    ASSERT_NE(widget->GetFunction(), nullptr);
    // The clock does move to 5 here, which is why the add below gives 5 + 10 = 15. The offset link
    // names nothing and adds nothing.
    widget->Advance(5);
    EXPECT_EQ(widget->GetAnchorLeft(), 0) << "no owner yet: the function is not set up";
    Add(widget);
    EXPECT_EQ(widget->GetAnchorLeft(), 15) << "SetOwner prepares and runs it once";
    // The clock goes from 5 to 25, and 25 + 10 = 35.
    screen->Frame(20);
    EXPECT_EQ(widget->GetAnchorLeft(), 35);
    widget->Detach();
    // The clock still steps, so a function left running would have moved the widget on.
    widget->Update(20);
    EXPECT_EQ(widget->GetAnchorLeft(), 35) << "detached: the function stands";
}

TEST_F(TimeTest, LinkNamesReachAliasesPathsAndExtraParamsAtEveryCall)
{
    struct Case {
        const char* link;
        const char* what;
    };
    const Case cases[] = {{"../z", "a path"}, {"alias_z", "an alias"}, {"extra", "an extra param"}};
    for (const Case& c : cases) {
        Ref<IHierStorage> element = ParseStorage(BoundSum(c.link));
        element->SetAttribute("aliases", TVariant("\\alias_z=../z"));
        // Created from the element directly because the aliases were added to it after parsing,
        // and LoadWidget takes only text.
        Ref<TSceneSprite> widget = Query<TSceneSprite>(CreateTypedFromElement(element.Get()));
        ASSERT_TRUE(widget);
        // The source exists with the value 0 when the function is set up by the add, so the change
        // to 100 afterwards is the only thing that can raise the result.
        widget->SetExtraParam("extra", TVariant(0));
        root->SetZ(0);
        Add(widget);
        widget->SetExtraParam("extra", TVariant(100));
        root->SetZ(100);
        // A frame of zero length runs the function without moving the clock: 0 + 10 + 100 = 110. A
        // value kept from the time of the add would give 10.
        screen->Frame(0);
        EXPECT_EQ(widget->GetAnchorLeft(), 110) << c.what << " is read again at each run";
        // The next case adds another widget of the same name to the same group.
        root->GetWidgets()->Delete(TVariant("moving"));
    }
}

TEST_F(TimeTest, OwnTableNamesAreResolvedOnceAndMatchThePerCallLookup)
{
    Ref<TSceneSprite> widget = MakeSprite("w", 1.5, 2, 3, 4, 0xFF112233u);
    Add(widget);
    for (const char* name : {"anchor_left", "width", "color", "z", "left", "currenttime"}) {
        // A resolved link remembers the table that answers the name, so later reads can skip the
        // search, and they must agree with the search by name.
        const TPropertyLink link = widget->ResolveProperty(name);
        EXPECT_NE(link.getTable, nullptr) << name;
        EXPECT_EQ(widget->GetLinked(link), widget->GetProperty(name)) << name;
    }
    // Reading and setting are resolved separately, so a property may have a table for one and none
    // for the other, as left has below.
    const TPropertyLink width = widget->ResolveProperty("width");
    EXPECT_NE(width.setTable, nullptr) << "set through the single widget's row";
    widget->SetLinked(width, TVariant(9));
    EXPECT_EQ(widget->GetWidth(), 9);
    const TPropertyLink left = widget->ResolveProperty("left");
    EXPECT_EQ(left.setTable, nullptr) << "nobody sets left";
    // Paths and unknown names give a link with no tables. A caller has to look these up by name at
    // each use, since what they lead to can change.
    for (const char* name : {"../z", "nobody"}) {
        const TPropertyLink link = widget->ResolveProperty(name);
        EXPECT_EQ(link.getTable, nullptr) << name;
        EXPECT_EQ(link.setTable, nullptr) << name;
    }
}

TEST_F(TimeTest, RedefinedParamsAreAppliedWhenTheWidgetGetsItsOwner)
{
    root->SetZ(7);
    // Each pair reads target=source. The sources are paths through the owner, so they cannot be
    // read at load time and z stays 0 until the add.
    Ref<IWidget> widget = LoadWidget(
        R"(<widget type="scene_sprite" name="w" redefinedparams="\z=../z\anchor_left=nobody\anchor_top=../z"/>)");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetZ(), 0);
    Add(widget);
    EXPECT_EQ(widget->GetZ(), 7);
    EXPECT_EQ(widget->GetAnchorLeft(), 0) << "a pair whose source answers nothing changes nothing";
    EXPECT_EQ(widget->GetAnchorTop(), 7) << "the pairs after it still apply";
}

// Records what the widgets ask the engine to play, with the cue's pan and volume at that time.
class TSoundEngine : public TEngine {
public:
    AudioHandle PlaySound(ISound* sound) override
    {
        // The values are copied at the moment of the call, because the cue may carry other
        // settings before and after it.
        played.push_back({sound->GetName(), sound->GetPan(), sound->GetVolume()});
        return 42;
    }
    void StopSound(ISound* sound) override { stopped.push_back(sound->GetName()); }
    struct Played {
        std::string name;
        int pan;
        int volume;
        friend bool operator==(const Played&, const Played&) = default;
    };
    std::vector<Played> played;
    std::vector<std::string> stopped;
};

TEST_F(TimeTest, SoundsPlayThroughTheOwnersEngineAndKeepTheirOwnSettings)
{
    Ref<TSoundEngine> engine = Create<TSoundEngine>();
    Ref<IWidget> widget = LoadWidget(R"(<widget type="scene_sprite" name="w"><sounds>)"
                                     R"(<sound name="click" resourcename="snd" volume="80" pan="-20"/></sounds></widget>)");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->PlaySound("click", false, 0, 100), kNoAudioHandle) << "no owner, no engine";
    Add(widget);
    // The engine is set after the widget was added and is still found, so the widget looks for it
    // through its owner when a sound is played.
    screen->SetEngine(engine.Get());
    EXPECT_EQ(widget->PlaySound("click", false, 0, 100), 42u);
    EXPECT_EQ(widget->PlaySound("click", true, 50, 30), 42u);
    EXPECT_EQ(widget->PlaySound("missing", false, 0, 100), kNoAudioHandle);
    widget->StopSound("click");
    widget->StopSound("missing");
    // The first call passes false, so the cue's own pan -20 and volume 80 are used and the
    // arguments ignored; the second passes true and plays with 50 and 30. The missing name never
    // reaches the engine.
    const std::vector<TSoundEngine::Played> expected = {{"click", -20, 80}, {"click", 50, 30}};
    EXPECT_EQ(engine->played, expected);
    EXPECT_EQ(engine->stopped, std::vector<std::string>{"click"});
    // The override was for one play only: the stored cue still has its loaded pan and volume.
    Ref<ISound> cue = widget->GetSounds()->GetSound(TVariant("click"));
    EXPECT_EQ(cue->GetPan(), -20);
    EXPECT_EQ(cue->GetVolume(), 80);
    // The engine is a local of this test and goes away before the fixture's screen does, so the
    // screen must not keep pointing to it.
    screen->SetEngine(nullptr);
}

} // namespace
} // namespace glint::test
