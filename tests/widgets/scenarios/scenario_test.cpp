// Scenarios: the fade and move scenarios over their time to live (the end, a removal before it,
// a start delay, retargeting), the wait test AnyWidgetAlive, the test scenario's butterflies,
// and the scenarios' data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/random.h"
#include "widgets/core/core_fixture.h"
#include "widgets/core/widget_factory.h"
#include "widgets/scenarios/test_scenario.h"
#include "widgets/scenarios/transparent_scenario.h"

namespace glint::test {
namespace {

// Checks scenarios by running them inside a small widget tree and reading the state of the widgets
// they act on. A test loads a scenario from XML into the root, hands it a target through its
// "widget" property, and advances time with screen->Frame, which drives the scenario's clock. The
// level or position then written to the target is compared with values worked out by hand.
// Scenario and target names are reused between passes of a loop, so each pass must end with its
// widgets dead and one more frame run, which takes them out of the root.
class ScenarioTest : public WidgetTest {
protected:
    // A scenario named "run" in the root.
    template <class S>
    S* Load(const std::string& attributes)
    {
        // The attributes land before the closing "/>", so a caller passes only name="value" pairs.
        // The fixed name "run" is what the tests look up to see whether the scenario is still in
        // the root.
        const std::string xml =
            R"(<widget type=")" + std::string(S::kTypeKey) + R"(" name="run" visible="yes" )" + attributes + "/>";
        Ref<S> scenario = LoadWidget<S>(xml);
        // This failure does not stop the test. The null returned below does that, through the
        // caller's ASSERT_NE, before anything is dereferenced.
        EXPECT_TRUE(scenario) << xml;
        return scenario ? Add(scenario) : nullptr;
    }

    TSceneSprite* AddTarget(std::string_view name, uint8_t level, double left = 0, double top = 0)
    {
        Ref<TSceneSprite> target = MakeSprite(name, left, top, 4, 4, 0xFF336699u);
        target->SetTransparentLevel(level);
        return Add(target);
    }

    static void Aim(IWidget& scenario, IWidget* target)
    {
        // Giving the target already writes the level for the current clock to it, without a frame.
        // Tests that need the target's own level must set or note it before this call.
        scenario.SetProperty("widget", TVariant(Ref<IWidget>(target)));
    }

    // A fade from 255 to 0 over 1000 ms that hides its target at the end, run to 500 ms.
    TTransparentScenario* FadeHalfway(IWidget* target)
    {
        auto* scenario = Load<TTransparentScenario>(
            R"(timetolive="1000" start_trans_level="255" end_trans_level="0" makeinvisible="yes")");
        if (!scenario) return nullptr;
        Aim(*scenario, target);
        screen->Frame(500);
        // 255 * 500 / 1000 is 127.5, cut to 127, and 255 - 127 gives 128.
        EXPECT_EQ(target->GetTransparentLevel(), 128);
        return scenario;
    }
};

TEST_F(ScenarioTest, AFadeFollowsTheClockAndGivesTheTargetItsLevelBackAtTheEnd)
{
    struct Step {
        int32_t dt;
        int level;
    };
    // 255 to 0 over 1000 ms; the quotient is truncated toward zero.
    const Step steps[] = {{250, 192}, {250, 128}, {499, 1}};
    for (const bool makeInvisible : {false, true}) {
        TSceneSprite* target = AddTarget("target", 200);
        auto* scenario = Load<TTransparentScenario>(R"(timetolive="1000" start_trans_level="255" end_trans_level="0" )"
                                                    R"(makeinvisible=")" +
                                                    std::string(makeInvisible ? "yes" : "no") + R"(")");
        ASSERT_NE(scenario, nullptr);
        Aim(*scenario, target);
        EXPECT_EQ(target->GetTransparentLevel(), 255) << "the level of the clock at 0";
        for (const Step& s : steps) {
            screen->Frame(s.dt);
            EXPECT_EQ(target->GetTransparentLevel(), s.level) << "at " << scenario->GetCurrentTime();
        }
        // The container drops its reference when it removes the scenario, so this one keeps the
        // object alive for GetDead to be read after the frame.
        const Ref<IWidget> held(scenario);
        // 999 + 11 is 1010, past the 1000 ms, so this single frame both finishes the fade and
        // removes the scenario.
        screen->Frame(11);
        EXPECT_TRUE(held->GetDead());
        EXPECT_EQ(root->FindWidget("run"), nullptr) << "removed by its container";
        EXPECT_EQ(target->GetTransparentLevel(), 200) << "the level it had before";
        EXPECT_EQ(target->GetVisible(), !makeInvisible);
        // Takes the target out of the root, so that the next pass finds only its own "target"
        // there.
        target->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ScenarioTest, AFadeThatLandsOnItsTimeToLiveDiesAndItsRemovalRestoresTheTarget)
{
    TSceneSprite* target = AddTarget("target", 200);
    TTransparentScenario* scenario = FadeHalfway(target);
    ASSERT_NE(scenario, nullptr);
    // Updating the scenario directly, not through a frame, keeps the container from removing it in
    // the same step. The clock lands on exactly 1000, and the state between death and removal can
    // be seen: dead, yet the target is still at 128. The frame of 0 ms below then does the
    // removal, which restores 200 and hides the target.
    scenario->Update(500);
    EXPECT_TRUE(scenario->GetDead()) << "the clock's own end";
    EXPECT_EQ(target->GetTransparentLevel(), 128) << "no finish step yet";
    EXPECT_TRUE(target->GetVisible());
    screen->Frame(0);
    EXPECT_EQ(root->FindWidget("run"), nullptr);
    EXPECT_EQ(target->GetTransparentLevel(), 200);
    EXPECT_FALSE(target->GetVisible());
}

TEST_F(ScenarioTest, ATargetTakesTheLevelOfTheClockWhenItIsGiven)
{
    struct Case {
        const char* what;
        int32_t currentTime;
        int32_t timeToLive;
        int start;
        int end;
        int level; // of the target, 77 before
    };
    // The level is start + (end - start) * time / timeToLive, kept to 0..255. On the way that is
    // 100 + 100 * 600 / 1000 = 160. With a clock of -500 the formula gives -127 for 0 to 255 and
    // 382 for 255 to 0, hence the clamped 0 and 255. A time to live of 0 leaves nothing to divide
    // by, and the target stays at 77.
    const Case cases[] = {
        {"at the start", 0, 1000, 255, 0, 255},
        {"on the way", 600, 1000, 100, 200, 160},
        {"a start delay below 0 is clamped", -500, 1000, 0, 255, 0},
        {"a start delay above 255 is clamped", -500, 1000, 255, 0, 255},
        {"without a time to live the target keeps its level", 300, 0, 0, 255, 77},
    };
    for (const Case& c : cases) {
        TSceneSprite* target = AddTarget("target", 77);
        auto* scenario = Load<TTransparentScenario>(
            "currenttime=\"" + std::to_string(c.currentTime) + "\" timetolive=\"" + std::to_string(c.timeToLive) +
            "\" start_trans_level=\"" + std::to_string(c.start) + "\" end_trans_level=\"" + std::to_string(c.end) +
            "\"");
        ASSERT_NE(scenario, nullptr);
        Aim(*scenario, target);
        EXPECT_EQ(target->GetTransparentLevel(), c.level) << c.what;
        EXPECT_EQ(scenario->GetProperty("widget").ObjectAs<IWidget>().Get(), target) << c.what;
        // Ends the scenario from outside, before its time is up; the saved level has to come back
        // this way too.
        scenario->SetDead(true);
        screen->Frame(0);
        EXPECT_EQ(target->GetTransparentLevel(), 77) << c.what << ": restored on removal";
        target->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ScenarioTest, AStartDelayLeavesTheTargetAlone)
{
    TSceneSprite* target = AddTarget("target", 77);
    auto* scenario =
        Load<TTransparentScenario>(R"(currenttime="-100" timetolive="100" start_trans_level="0" )"
                                   R"(end_trans_level="200")");
    ASSERT_NE(scenario, nullptr);
    Aim(*scenario, target);
    ASSERT_EQ(target->GetTransparentLevel(), 0);
    // A marker set by hand: a scenario that wrote during its delay would put the clamped 0 here,
    // so a surviving 50 shows that the frames up to and including clock 0 write nothing. At clock
    // 50 the fade takes over with 200 * 50 / 100 = 100.
    target->SetTransparentLevel(50);
    screen->Frame(60); // -40
    screen->Frame(40); // 0
    EXPECT_EQ(target->GetTransparentLevel(), 50) << "not yet started";
    screen->Frame(50);
    EXPECT_EQ(target->GetTransparentLevel(), 100);
}

TEST_F(ScenarioTest, AMoveScenarioMovesItsTargetAlongTheLineAndEndsExactlyAtTheEnd)
{
    struct Step {
        int32_t dt;
        double left;
        double top;
        int level;
    };
    // (10, 20) to (110, -30) over 400 ms, unrounded, fading 0 to 100.
    const Step steps[] = {
        {100, 35, 7.5, 25},
        {200, 85, -17.5, 75},
        {99, 109.75, -29.875, 99},
    };
    struct Ending {
        const char* what;
        int32_t dt; // the last frame
    };
    // From 399 the clock goes to 450 or to exactly 400. Carried on along the line, 450 would give
    // a left of 122.5, so the first case shows that the end position is not overshot.
    const Ending endings[] = {{"past the time to live", 51}, {"landing on it", 1}};
    for (const Ending& e : endings) {
        TSceneSprite* target = AddTarget("target", 240, -5, -6);
        auto* scenario = Load<TMoveScenario>(R"(timetolive="400" start_trans_level="0" end_trans_level="100" )"
                                             R"(startposx="10" startposy="20" endposx="110" endposy="-30")");
        ASSERT_NE(scenario, nullptr);
        Aim(*scenario, target);
        EXPECT_EQ(target->GetAnchorLeft(), -5) << "moved only while it runs";
        for (const Step& s : steps) {
            screen->Frame(s.dt);
            EXPECT_EQ(target->GetAnchorLeft(), s.left) << "at " << scenario->GetCurrentTime();
            EXPECT_EQ(target->GetAnchorTop(), s.top) << "at " << scenario->GetCurrentTime();
            EXPECT_EQ(target->GetTransparentLevel(), s.level) << "at " << scenario->GetCurrentTime();
        }
        screen->Frame(e.dt);
        EXPECT_EQ(root->FindWidget("run"), nullptr) << e.what;
        EXPECT_EQ(target->GetAnchorLeft(), 110) << e.what;
        EXPECT_EQ(target->GetAnchorTop(), -30) << e.what;
        EXPECT_EQ(target->GetTransparentLevel(), 240) << e.what;
        target->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ScenarioTest, ANewTargetLeavesTheOldOneInItsContainerWithItsOwnLevel)
{
    TSceneSprite* first = AddTarget("first", 180);
    TSceneSprite* second = AddTarget("second", 90);
    TTransparentScenario* scenario = FadeHalfway(first);
    ASSERT_NE(scenario, nullptr);

    // Retargeting at 500 ms keeps the clock running: the old target gets its saved 180 back, and
    // the new one has its own 90 saved before 128 is written. At 800 the level is 255 - 204 = 51,
    // and the frame to 1100 restores 90 and hides only the second.
    Aim(*scenario, second);
    EXPECT_EQ(first->GetTransparentLevel(), 180) << "its saved level back";
    EXPECT_TRUE(first->GetVisible()) << "not hidden: it was not finished with";
    EXPECT_EQ(first->GetOwner(), root.Get()) << "still in its container";
    EXPECT_EQ(root->FindWidget("first").Get(), first);
    EXPECT_EQ(second->GetTransparentLevel(), 128) << "the new one takes the level of the clock";
    EXPECT_EQ(scenario->GetProperty("widget").ObjectAs<IWidget>().Get(), second);

    screen->Frame(300);
    EXPECT_EQ(first->GetTransparentLevel(), 180) << "forgotten";
    EXPECT_EQ(second->GetTransparentLevel(), 51);
    screen->Frame(300);
    EXPECT_EQ(second->GetTransparentLevel(), 90);
    EXPECT_FALSE(second->GetVisible());
    EXPECT_TRUE(first->GetVisible());
    EXPECT_EQ(first->GetTransparentLevel(), 180);
}

TEST_F(ScenarioTest, AValueThatIsNoWidgetLeavesNoTarget)
{
    TSceneSprite* target = AddTarget("target", 10);
    auto* scenario = Load<TTransparentScenario>(R"(timetolive="100" start_trans_level="200")");
    ASSERT_NE(scenario, nullptr);
    Aim(*scenario, target);
    ASSERT_EQ(target->GetTransparentLevel(), 200);
    scenario->SetProperty("widget", TVariant(3));
    EXPECT_EQ(target->GetTransparentLevel(), 10);
    EXPECT_FALSE(scenario->GetProperty("widget").IsObject());
    // No end level is given, so it is 255. A scenario still holding the target would write 200 +
    // 27 = 227 here, halfway through.
    screen->Frame(50);
    EXPECT_EQ(target->GetTransparentLevel(), 10);
}

TEST_F(ScenarioTest, AnyWidgetAliveAsksEachPathForALivingWidget)
{
    Add(MakeSprite("a", 0, 0, 1, 1, 0));
    Add(MakeSprite("b", 0, 0, 1, 1, 0));
    Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
    group->SetName("g");
    Add(group);
    Add(MakeSprite("c", 0, 0, 1, 1, 0), group.Get());
    struct Case {
        const char* paths;
        std::vector<const char*> dead;
        bool alive;
        const char* from = ""; // the widget asked, a path from the root
    };
    // Paths are split at ";" and one living widget is enough. An empty piece has to count as no
    // widget: FindWidget("") gives the widget asked, which is alive, so looking it up would turn
    // the "" and ";;" cases true.
    const Case cases[] = {
        {"a;b", {"a"}, true},
        {"a;b", {"a", "b"}, false},
        {"a;missing", {"a"}, false},
        {"missing", {}, false},
        {"", {}, false},
        {";;", {}, false},
        {";b;", {}, true},
        {"g/c", {}, true},
        {"g/c", {"g/c"}, false},
        {"a; b", {"a"}, false}, // " b" names no child
        {"  b  ", {"a"}, true}, // the whole text is trimmed
        {"../b", {}, true, "a"},
        {"..", {}, true, "a"},
    };
    for (const Case& c : cases) {
        for (const char* path : c.dead) root->FindWidget(path)->SetDead(true);
        EXPECT_EQ(AnyWidgetAlive(root->FindWidget(c.from).Get(), c.paths), c.alive)
            << "\"" << c.paths << "\" from \"" << c.from << "\"";
        // No frame runs inside the loop, so dead widgets stay in their containers, can still be
        // found by path, and are revived for the next case.
        for (const char* path : c.dead) root->FindWidget(path)->SetDead(false);
    }
    EXPECT_FALSE(AnyWidgetAlive(nullptr, "a"));
}

// The factory's string is a template whose %name%, %left% and %top% are filled in for each
// butterfly. The factory belongs to the stage, while the butterflies made from it go to the screen
// root.
constexpr char kStage[] = R"(<widget type="group_widget" name="stage" visible="yes">
  <widgetfactories>
    <widgetfactory type="WidgetFactory" name="Butterfly"><widgetstring>
      <widget type="scene_sprite" name="%name%" anchor_left="%left%" anchor_top="%top%" width="1" height="1"/>
    </widgetstring></widgetfactory>
  </widgetfactories>
  <widgets><widget type="scenario" name="butterflies" visible="yes"/></widgets>
</widget>)";

TEST_F(ScenarioTest, TheTestScenarioScattersAHundredButterfliesOnce)
{
    Ref<IWidget> stage = LoadWidget(kStage);
    ASSERT_TRUE(stage);
    Add(stage);
    // The cast gives null both for a missing widget and for one of another type, so one assertion
    // covers both.
    auto* scenario = dynamic_cast<TTestScenario*>(stage->FindWidget("butterflies").Get());
    ASSERT_NE(scenario, nullptr);
    std::vector<TPoint> expected;
    Randomize(3);
    for (int i = 0; i < 100; ++i) {
        // Drawn in its own statement so that x comes before y, the order in which the scenario
        // must draw them too.
        const int32_t left = Random(640);
        expected.push_back({left, Random(480)});
    }
    // Seeding again makes the scenario replay the sequence just recorded. Any other draw between
    // here and the 16 ms frame would shift all the expected positions.
    Randomize(3);
    screen->Frame(0);
    EXPECT_EQ(root->GetWidgets()->GetCount(), 1) << "not before its clock is above 0";
    screen->Frame(16);
    EXPECT_TRUE(scenario->GetPaused());
    EXPECT_EQ(scenario->GetCurrentTime(), 0);
    EXPECT_EQ(scenario->GetCounter(), 100);
    // The stage itself and the 100 butterflies.
    ASSERT_EQ(root->GetWidgets()->GetCount(), 101) << "among the screen root's children";
    for (int i = 0; i < 100; ++i) {
        Ref<IWidget> butterfly = root->FindWidget("butterfly" + std::to_string(i + 1));
        ASSERT_TRUE(butterfly) << i + 1;
        EXPECT_EQ(butterfly->GetAnchorLeft(), expected[static_cast<std::size_t>(i)].x) << i + 1;
        EXPECT_EQ(butterfly->GetAnchorTop(), expected[static_cast<std::size_t>(i)].y) << i + 1;
    }
    screen->Frame(16);
    EXPECT_EQ(root->GetWidgets()->GetCount(), 101) << "paused, it does this once";
}

TEST_F(ScenarioTest, TheTestScenarioWithoutAFactoryAsksForOneAndAddsNothing)
{
    auto* scenario = Load<TTestScenario>("");
    ASSERT_NE(scenario, nullptr);
    screen->Frame(5);
    EXPECT_EQ(scenario->GetCounter(), 100);
    // One request for each butterfly: a missing factory neither ends the loop nor stops the
    // counter, which still reaches 100. The one child counted below is the scenario.
    EXPECT_EQ(screen->factoryRequests, std::vector<std::string>(100, "Butterfly"));
    EXPECT_EQ(root->GetWidgets()->GetCount(), 1);
}

TEST_F(ScenarioTest, TheScenariosKeysAreLoadedAndAlwaysWritten)
{
    auto* loaded = Load<TMoveScenario>(R"(start_trans_level="300" end_trans_level="-4" makeinvisible="yes" )"
                                       R"(startposx="1" startposy="-2" endposx="3" endposy="4")");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetStartTransLevel(), 255) << "kept to a byte";
    EXPECT_EQ(loaded->GetEndTransLevel(), 0);
    EXPECT_TRUE(loaded->GetMakeInvisible());
    const std::string movedText = WidgetToXmlText(loaded);
    // Each pair is searched for separately, so the order of the attributes in the text does not
    // matter.
    for (const char* pair : {R"(start_trans_level="255")", R"(end_trans_level="0")", R"(makeinvisible="yes")",
                             R"(startposx="1")", R"(startposy="-2")", R"(endposx="3")", R"(endposy="4")"})
        EXPECT_NE(movedText.find(pair), std::string::npos) << pair << " in " << movedText;

    // Nothing is set on this one, so the pairs found are the defaults, written out even though
    // they were never changed. The position keys belong to the move scenario alone and must be
    // absent.
    Ref<TTransparentScenario> plain = Create<TTransparentScenario>();
    const std::string plainText = WidgetToXmlText(plain.Get());
    for (const char* pair : {R"(start_trans_level="255")", R"(end_trans_level="255")", R"(makeinvisible="no")"})
        EXPECT_NE(plainText.find(pair), std::string::npos) << pair << " in " << plainText;
    EXPECT_EQ(plainText.find("startposx"), std::string::npos);
}

} // namespace
} // namespace glint::test
