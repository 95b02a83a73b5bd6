#include "game/controls/text_visualization_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"
#include "engine/foundation/utf.h"
#include "widgets/support/test_resources.h"
#include "widgets/visual/text_widget.h"

namespace glint::test {
namespace {

// A visualisation of 200x100 with its letters group, its two factories (letters as text
// widgets named by the character's number, each faded in over 100 ms), a title and a line of
// text ("ABC" and "DE A": the font has no "E"); delays of 50 ms before the first letter and 20
// ms between letters.
std::string VisualizationXml(std::string_view letterName = "%name%")
{
    return std::string(R"(
    <widget type="control_text_vizualization" name="viz" visible="yes" mousestop="yes" width="200" height="100"
            startdelaytime="50" letterdelaytime="20">
      <widgetfactories>
        <widgetfactory type="WidgetFactory" name="vizualization_letter"><widgetstring>
          <widget type="text_widget" name=")") +
           std::string(letterName) + R"(" visible="yes" anchor_left="%anchor_left%" anchor_top="%anchor_top%"
                  width="%width%" height="%height%" resourcename="font" text="%text%"/>
        </widgetstring></widgetfactory>
        <widgetfactory type="WidgetFactory" name="transparent_widget"><widgetstring>
          <widget type="transparent_scenario" name="%name%" timetolive="100" start_trans_level="0" end_trans_level="255"/>
        </widgetstring></widgetfactory>
      </widgetfactories>
      <widgets>
        <widget type="group_widget" name="letters_group" z="2"/>
        <widget type="text_widget" name="title" visible="yes" anchor_left="10" anchor_top="10" width="100" height="16"
                resourcename="font" text="ABC"/>
        <widget type="scene_sprite" name="frame" visible="yes" width="200" height="100"/>
        <widget type="text_widget" name="line" visible="yes" anchor_left="10" anchor_top="40" width="100" height="16"
                resourcename="font" text="DE A"/>
      </widgets>
    </widget>)";
}

class TextVisualizationTest : public ControlTest {
protected:
    TextVisualizationTest() { AddCellFont(*engine, "font", u"ABCD ", 10, 16); }

    static IWidgetCollection& Letters(TControlTextVizualization& viz)
    {
        return *viz.FindWidget("letters_group")->GetWidgets();
    }
    // The letters group's children by name, in order.
    static Names LetterNames(TControlTextVizualization& viz)
    {
        Names names;
        IWidgetCollection& letters = Letters(viz);
        for (int i = 0; i < letters.GetCount(); ++i) names.push_back(letters.GetWidgetByIndex(i)->GetName());
        return names;
    }
    void Run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 10) Frame(10);
    }
};

TEST_F(TextVisualizationTest, BuildsOneLetterPerShownCharacter)
{
    const Ref<TControlTextVizualization> viz = Place<TControlTextVizualization>(VisualizationXml());
    EXPECT_EQ(viz->GetState(), TControlTextVizualization::kIdle);
    Run(30);
    viz->SetProperty("InitVizualization", TVariant(true));
    EXPECT_EQ(viz->GetProperty("visualization_state"), TVariant(TControlTextVizualization::kRunning));
    // The title's three letters and the line's "D", " " and "A" ("E" has no glyph, so no
    // rectangle), by the texts' positions among the children (the letters group, of the
    // highest z, is last); the line's letters whose names the title's took are renamed.
    EXPECT_EQ(LetterNames(*viz), (Names{"appear_letter_0_1", "1", "appear_letter_0_2", "2", "appear_letter_0_3", "3",
                                        "appear_letter_2_1", "letter_2_1", "appear_letter_2_3", "letter_2_3",
                                        "appear_letter_2_4", "4"}));
    // 50 before the first letter, 20 more for each: the end is 50 + 6 * 20 after the build.
    EXPECT_EQ(viz->GetProperty("visualization_time"), TVariant(30 + 50 + 6 * 20));
    EXPECT_FALSE(viz->FindWidget("title")->GetVisible());
    EXPECT_FALSE(viz->FindWidget("line")->GetVisible());
    EXPECT_TRUE(viz->FindWidget("letters_group")->GetVisible());

    const Ref<IWidget> b = Letters(*viz).GetWidgetByName("2");
    EXPECT_EQ(Utf16ToUtf8(dynamic_cast<TTextWidget&>(*b).GetText()), "B");
    EXPECT_DOUBLE_EQ(b->GetAnchorLeft(), 20);
    EXPECT_DOUBLE_EQ(b->GetAnchorTop(), 10);
    EXPECT_EQ(b->GetWidth(), 10);
    EXPECT_EQ(b->GetTransparentLevel(), 0);
    // "E" takes no room either: the line's "A" stands two cells in.
    EXPECT_DOUBLE_EQ(Letters(*viz).GetWidgetByName("4")->GetAnchorLeft(), 30);
    EXPECT_DOUBLE_EQ(Letters(*viz).GetWidgetByName("4")->GetAnchorTop(), 40);
    EXPECT_EQ(Letters(*viz).GetWidgetByName("appear_letter_0_2")->GetProperty("currenttime"), TVariant(-70));
}

TEST_F(TextVisualizationTest, TheLettersFadeInOneAfterTheOtherAndTheTextsReturn)
{
    const Ref<TControlTextVizualization> viz = Place<TControlTextVizualization>(VisualizationXml());
    viz->BuildLetters();
    const Ref<IWidget> first = Letters(*viz).GetWidgetByName("1");
    const Ref<IWidget> second = Letters(*viz).GetWidgetByName("2");
    Run(100);
    // The first letter's fade began at 50: half way, the second's at 70.
    EXPECT_EQ(first->GetTransparentLevel(), 127);
    EXPECT_EQ(second->GetTransparentLevel(), 76);
    EXPECT_TRUE(TakeEvents().empty());
    // The end is 50 + 6 * 20 = 170: still running then, finished after it.
    Run(70);
    EXPECT_EQ(viz->GetState(), TControlTextVizualization::kRunning);
    Frame(10);
    EXPECT_EQ(viz->GetState(), TControlTextVizualization::kFinished);
    EXPECT_EQ(TakeEvents(), (std::vector<TSentEvent>{{"viz", 7}}));
    EXPECT_EQ(Letters(*viz).GetCount(), 0);
    EXPECT_FALSE(viz->FindWidget("letters_group")->GetVisible());
    EXPECT_TRUE(viz->FindWidget("title")->GetVisible());
    EXPECT_TRUE(viz->FindWidget("line")->GetVisible());
    Run(100);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TextVisualizationTest, AClickShowsTheWholeTextAndTheNextOneIsReported)
{
    struct Step {
        uint32_t message;
        bool handled;
        std::vector<TSentEvent> events;
        int32_t state;
    };
    const Step steps[] = {
        {WM_LBUTTONUP, false, {}, TControlTextVizualization::kIdle},
        {0, false, {}, TControlTextVizualization::kRunning}, // the build
        {WM_LBUTTONDOWN, false, {}, TControlTextVizualization::kRunning},
        {WM_RBUTTONUP, true, {{"viz", 7}}, TControlTextVizualization::kFinished},
        {WM_LBUTTONUP, true, {{"viz", 8}}, TControlTextVizualization::kFinished},
        {WM_MBUTTONUP, true, {{"viz", 8}}, TControlTextVizualization::kFinished},
    };
    const Ref<TControlTextVizualization> viz = Place<TControlTextVizualization>(VisualizationXml());
    int i = 0;
    for (const Step& step : steps) {
        if (step.message == 0) viz->SetProperty("InitVizualization", TVariant());
        else EXPECT_EQ(Mouse(step.message, 50, 50), step.handled) << "step " << i;
        EXPECT_EQ(TakeEvents(), step.events) << "step " << i;
        EXPECT_EQ(viz->GetState(), step.state) << "step " << i;
        ++i;
    }
    EXPECT_TRUE(viz->FindWidget("title")->GetVisible());
    // Built again, it runs again, with the old letters gone.
    viz->BuildLetters();
    EXPECT_EQ(viz->GetState(), TControlTextVizualization::kRunning);
    EXPECT_EQ(Letters(*viz).GetCount(), 12);
    viz->BuildLetters();
    EXPECT_EQ(Letters(*viz).GetCount(), 12);
}

TEST_F(TextVisualizationTest, WithoutItsPartsNothingHappens)
{
    // No letters group: no build, no finish.
    const Ref<TControlTextVizualization> bare = Place<TControlTextVizualization>(R"(
        <widget type="control_text_vizualization" name="bare" visible="yes" width="50" height="50">
          <widgets><widget type="text_widget" name="t" visible="yes" width="50" height="16" resourcename="font" text="AB"/></widgets>
        </widget>)");
    bare->BuildLetters();
    bare->FinishVizualization();
    EXPECT_EQ(bare->GetState(), TControlTextVizualization::kIdle);
    EXPECT_TRUE(bare->FindWidget("t")->GetVisible());
    EXPECT_TRUE(TakeEvents().empty());

    // No factories: the texts hide and the run ends after the start delay.
    const Ref<TControlTextVizualization> plain = Place<TControlTextVizualization>(R"(
        <widget type="control_text_vizualization" name="plain" visible="yes" width="50" height="50" startdelaytime="20">
          <widgets><widget type="group_widget" name="letters_group"/>
            <widget type="text_widget" name="t" visible="yes" width="50" height="16" resourcename="font" text="AB"/></widgets>
        </widget>)");
    plain->BuildLetters();
    EXPECT_EQ(plain->GetState(), TControlTextVizualization::kRunning);
    EXPECT_EQ(plain->FindWidget("letters_group")->GetWidgets()->GetCount(), 0);
    Run(30);
    EXPECT_EQ(TakeEvents(), (std::vector<TSentEvent>{{"plain", 7}}));
}

TEST_F(TextVisualizationTest, SavesItsDelaysAlways)
{
    const Ref<IHierStorage> saved =
        SaveWidget(*LoadControl<TControlTextVizualization>(R"(<widget type="control_text_vizualization"/>)"));
    EXPECT_EQ(Attribute(saved.Get(), "startdelaytime"), "0");
    EXPECT_EQ(Attribute(saved.Get(), "letterdelaytime"), "0");
}

} // namespace
} // namespace glint::test
