// The number label and the high-score grid.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/services/params.h"
#include "engine/services/product.h"
#include "game/controls/high_scores_grid_control.h"
#include "game/controls/num_label_control.h"
#include "game/records/high_scores.h"

namespace glint::test {
namespace {

// Two stamps of the same kind, so that a test can tell that the label writes its number into
// "digits" and leaves "other" untouched.
std::string NumLabelXml(std::string_view attributes)
{
    return std::string(R"(<widget type="NumLabelControl" name="score" visible="yes" width="100" height="20" )") +
           std::string(attributes) + R"(><widgets>
             <widget type="test_stamp" name="digits" visible="yes" width="100" height="20"/>
             <widget type="test_stamp" name="other" visible="yes" width="100" height="20"/>
           </widgets></widget>)";
}

class NumLabelTest : public ControlTest {
protected:
    Ref<TNumLabelControl> PlaceLabel(std::string_view attributes)
    {
        return Place<TNumLabelControl>(NumLabelXml(attributes));
    }
    // Steps of 10 ms; the values after each.
    std::vector<int32_t> Count(TNumLabelControl& label, int steps)
    {
        // One value is taken after each frame, so the tests can check the whole course of the
        // count and not just where it ends.
        std::vector<int32_t> values;
        for (int i = 0; i < steps; ++i) {
            Frame(10);
            values.push_back(label.GetCurrentValue());
        }
        return values;
    }
    // What was last written to the stamp, which is the formatted text; GetCurrentValue gives the
    // bare number.
    static const std::string& Shown(TNumLabelControl& label)
    {
        return dynamic_cast<TStampWidget&>(*label.FindWidget("digits")).text;
    }
};

TEST_F(NumLabelTest, CountsWithinTheDurationByTheRemainingTime)
{
    const Ref<TNumLabelControl> label = PlaceLabel(R"(maxincrementaldurationtime="2000")");
    EXPECT_EQ(Shown(*label), "0");
    // The target is set through the property here, while other tests call SetTargetValue. Both
    // start the count.
    label->SetProperty("value", TVariant(1000));
    const std::vector<int32_t> values = Count(*label, 200);
    // (1000 - current) * 10 / remaining is 5 at every step: the count is even and ends on time.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(values[static_cast<size_t>(i)], 5 * (i + 1)) << "step " << i;
    EXPECT_EQ(Shown(*label), FormatThousands(1000));
    EXPECT_EQ(dynamic_cast<TStampWidget&>(*label->FindWidget("other")).text, "");
    EXPECT_EQ(label->GetProperty("animation_complete"), TVariant(true));
}

// The time left would allow only 23 * 10 / 100000 per step, far below one, so the minimum speed
// decides: 500 per second is 5 in 10 ms. From 20 a full step would reach 25, so the last one is
// cut to land on 23.
TEST_F(NumLabelTest, ASmallDifferenceMovesAtTheMinimumSpeedAndStopsOnTheTarget)
{
    const Ref<TNumLabelControl> label =
        PlaceLabel(R"(maxincrementaldurationtime="100000" minincrementalvaluepersecond="500")");
    label->SetTargetValue(23);
    EXPECT_EQ(Count(*label, 6), (std::vector<int32_t>{5, 10, 15, 20, 23, 23}));
    // And down again.
    label->SetTargetValue(-7);
    // The minimum speed works downwards too, through zero: 23 falls by 5 a step and meets -7
    // exactly on the sixth, after which it stays.
    EXPECT_EQ(Count(*label, 7), (std::vector<int32_t>{18, 13, 8, 3, -2, -7, -7}));
}

TEST_F(NumLabelTest, ANewValueRestartsTheDurationFromTheValueShown)
{
    const Ref<TNumLabelControl> label = PlaceLabel(R"(maxincrementaldurationtime="2000")");
    label->SetTargetValue(1000);
    (void)Count(*label, 100);
    // Half of the 2000 ms has passed, so half of the way is done and 1000 ms are left.
    ASSERT_EQ(label->GetCurrentValue(), 500);
    label->SetProperty("value", TVariant(2000));
    // The step is 7.5 and its fraction is dropped, giving 507. Had the old 1000 ms been kept, the
    // step would be 15 and the value 515.
    EXPECT_EQ(Count(*label, 1), std::vector<int32_t>{507}); // (2000 - 500) * 10 / 2000
    EXPECT_EQ(label->GetProperty("current_value"), TVariant(507));
    // "value" reads back the target and "current_value" the number on show, so the two differ
    // while the count runs.
    EXPECT_EQ(label->GetProperty("value"), TVariant(2000));
    EXPECT_EQ(label->GetProperty("animation_complete"), TVariant(false));
}

TEST_F(NumLabelTest, WithoutTimeOrAnimationTheValueShowsAtOnce)
{
    struct Case {
        const char* name;
        const char* attributes;
        // The time passed to Update, apart for each case because some of them need an update of 0
        // ms.
        int32_t dt;
    };
    const Case cases[] = {
        {"no duration", R"(maxincrementaldurationtime="0")", 10},
        // No time left and an update of no time: no division by zero.
        {"no duration, an update of 0 ms", R"(maxincrementaldurationtime="0")", 0},
        {"a duration shorter than the step", R"(maxincrementaldurationtime="5")", 10},
        {"a negative duration", R"(maxincrementaldurationtime="-40")", 0},
        {"animation off", R"(maxincrementaldurationtime="2000" animation="no")", 10},
    };
    for (const Case& c : cases) {
        const Ref<TNumLabelControl> label = PlaceLabel(c.attributes);
        label->SetTargetValue(123456);
        // Update is called directly and not through a frame, so that the step can be exactly the
        // case's dt, zero included.
        label->Update(c.dt);
        EXPECT_EQ(label->GetCurrentValue(), 123456) << c.name;
        EXPECT_EQ(Shown(*label), FormatThousands(123456)) << c.name;
        // The next case places another label named "score", so this one has to leave the root
        // first.
        root->GetWidgets()->Delete(TVariant("score"));
    }
}

TEST_F(NumLabelTest, SwitchingTheAnimationOnShowsTheTarget)
{
    const Ref<TNumLabelControl> label = PlaceLabel(R"(maxincrementaldurationtime="2000")");
    label->SetTargetValue(900);
    label->SetProperty("animation", TVariant(false));
    // Switching the animation off does not move the value by itself; with no update since, the
    // label still stands at 0.
    EXPECT_EQ(label->GetCurrentValue(), 0);
    label->SetProperty("animation", TVariant(true));
    // Switching it on jumps straight to the target; the count does not start from 0.
    EXPECT_EQ(label->GetCurrentValue(), 900);
    EXPECT_EQ(Shown(*label), FormatThousands(900));
    // Text that is no yes or no is ignored, and the setting stays on.
    label->SetProperty("animation", TVariant("perhaps"));
    EXPECT_EQ(label->GetProperty("animation"), TVariant(true));
}

// Values that do not convert leave a property as it was. Text that holds a number, like "1500", is
// taken as that number, while "long" and "many" change nothing.
TEST_F(NumLabelTest, PropertiesAndAttributes)
{
    const Ref<TNumLabelControl> label = LoadControl<TNumLabelControl>(R"(<widget type="NumLabelControl"/>)");
    EXPECT_EQ(label->GetProperty("animation"), TVariant(true));
    label->SetProperty("minincrementalvaluepersecond", TVariant(40));
    label->SetProperty("maxincrementaldurationtime", TVariant("1500"));
    label->SetProperty("maxincrementaldurationtime", TVariant("long"));
    label->SetProperty("value", TVariant("many"));
    label->SetProperty("current_value", TVariant(7)); // read only
    EXPECT_EQ(label->GetProperty("minincrementalvaluepersecond"), TVariant(40));
    EXPECT_EQ(label->GetProperty("maxincrementaldurationtime"), TVariant(1500));
    EXPECT_EQ(label->GetProperty("value"), TVariant(0));
    EXPECT_EQ(label->GetProperty("current_value"), TVariant(0));
    const Ref<IHierStorage> saved = SaveWidget(*label);
    EXPECT_EQ(Attribute(saved.Get(), "animation"), "yes");
    EXPECT_EQ(Attribute(saved.Get(), "minincrementalvaluepersecond"), "40");
    EXPECT_EQ(Attribute(saved.Get(), "maxincrementaldurationtime"), "1500");
    // The two numbers are written even when the XML never set them, as "0".
    const Ref<IHierStorage> bare = SaveWidget(*LoadControl<TNumLabelControl>(R"(<widget type="NumLabelControl"/>)"));
    EXPECT_EQ(Attribute(bare.Get(), "minincrementalvaluepersecond"), "0");
    EXPECT_EQ(Attribute(bare.Get(), "maxincrementaldurationtime"), "0");
}

// A table of Score, Player and Level; "Player Score" per record, the highest first.
Ref<TRecordTable> ScoreTable(std::initializer_list<std::pair<const char*, int>> rows)
{
    // The backslashes are doubled for C++ only: the table gets single ones as separators, between
    // its own settings and inside the braces of the record structure. It keeps at most 10 records,
    // so longer lists need a larger max_records.
    Ref<TRecordTable> table = Create<TRecordTable>("name=t\\max_records=10\\record_structure={param=Score\\param=Player\\param=Level}");
    for (const auto& [player, score] : rows) {
        Ref<IParamCollection> params = NewParams();
        // Level is in the structure but gets no value here, so the grid's third column has nothing
        // to show from these tables.
        params->SetValue("Player", TVariant(player));
        params->SetValue("Score", TVariant(score));
        EXPECT_TRUE(table->AddRecord(params.Get()));
    }
    return table;
}

// A grid at 0,0 of 300x200 (rows 20 high) with the columns Player and Score, and a third column
// whose stamp is missing.
constexpr char kGridXml[] = R"(
    <widget type="HighScoresGridControl" name="grid" visible="yes" width="300" height="200" color="$FF0000FF"
            selectedcolor="$FFFF0000">
      <columns>
        <column name="Player" widgetname="name_stamp"/>
        <column name="Score" widgetname="score_stamp"/>
        <column name="Level" widgetname="no_stamp"/>
      </columns>
      <widgets>
        <widget type="test_stamp" name="name_stamp" anchor_left="10" anchor_top="5" width="150" height="20"/>
        <widget type="test_stamp" name="score_stamp" anchor_left="200.5" anchor_top="5" width="90" height="20"/>
        <widget type="scene_sprite" name="no_stamp" visible="yes" width="300" height="200" color="$FF00FF00"/>
      </widgets>
    </widget>)";

// The grid is checked through its stamps: each one records the text, colour and position of every
// draw, which lets the tests compare whole lists of cells without looking at pixels.
class HighScoresGridTest : public ControlTest {
protected:
    using TDraw = TStampWidget::TDraw;
    // A copy of the stamp's record, in the order of drawing: for one stamp that is from the top
    // row down.
    static std::vector<TDraw> Draws(THighScoresGridControl& grid, const char* stamp)
    {
        return dynamic_cast<TStampWidget&>(*grid.FindWidget(stamp)).draws;
    }
    // At 400x300 it holds the whole 300x200 grid even when that is drawn at 30,40.
    static Ref<TSurface> Surface()
    {
        Ref<TSurface> surface = Create<TSurface>();
        surface->SetSize(400, 300);
        return surface;
    }
};

TEST_F(HighScoresGridTest, StampsEveryCellOfTheTableAndNothingElse)
{
    const Ref<THighScoresGridControl> grid = Place<THighScoresGridControl>(kGridXml);
    // The XML sets no row height. The two stamps are 20 high, and the 200 of the sprite in the
    // third column does not count.
    ASSERT_EQ(grid->GetRowHeight(), 20);
    const Ref<TRecordTable> table = ScoreTable({{"Ann", 300}, {"Bob", 500}, {"Cleo", 100}});
    // Bob was added after Ann with a higher score, Cleo last: Cleo's row is the added one.
    ASSERT_EQ(table->GetLastAddedIndex(), 2);
    grid->SetProperty("recordtable", TVariant(Ref<IRecordTable>(table)));
    // The same table object comes back from the property, compared by its address.
    EXPECT_EQ(grid->GetProperty("recordtable").ObjectAs<IRecordTable>().Get(), static_cast<IRecordTable*>(table.Get()));

    const Ref<TSurface> surface = Surface();
    grid->Draw(surface.Get(), 30, 40);
    // The first cell stands at the drawing position plus the stamp's anchor, 30 + 10 and 40 + 5,
    // and each row adds 20: 45, 65, 85. Rows take the grid's color, but the last added record
    // takes selectedcolor.
    EXPECT_EQ(Draws(*grid, "name_stamp"), (std::vector<TDraw>{{"Bob", 0xFF0000FF, 40, 45},
                                                            {"Ann", 0xFF0000FF, 40, 65},
                                                            {"Cleo", 0xFFFF0000, 40, 85}}));
    // The anchor of 200.5 gives 230.5, and the cell is drawn at 230: the fraction is dropped.
    EXPECT_EQ(Draws(*grid, "score_stamp"), (std::vector<TDraw>{{"500", 0xFF0000FF, 230, 45},
                                                             {"300", 0xFF0000FF, 230, 65},
                                                             {"100", 0xFFFF0000, 230, 85}}));
    // The children are not drawn as such: the visible green box left no pixel.
    EXPECT_EQ(surface->GetPixel(35, 250), 0u);
}

TEST_F(HighScoresGridTest, ACellWithoutItsParamStaysEmpty)
{
    const Ref<THighScoresGridControl> grid = Place<THighScoresGridControl>(kGridXml);
    const Ref<TRecordTable> table = ScoreTable({{"Ann", 300}, {"", 200}});
    grid->SetRecordTable(TVariant(Ref<IRecordTable>(table)));
    const Ref<TSurface> surface = Surface();
    grid->Draw(surface.Get(), 0, 0);
    // Both records have a score but only one has a name to draw, so the name stamp is used once
    // and the score stamp twice. An empty cell makes no draw call at all, not one with empty text.
    EXPECT_EQ(Draws(*grid, "name_stamp"), (std::vector<TDraw>{{"Ann", 0xFF0000FF, 10, 5}}));
    EXPECT_EQ(Draws(*grid, "score_stamp").size(), 2u);
}

TEST_F(HighScoresGridTest, ValuesThatAreNoRecordTableLeaveNone)
{
    const Ref<THighScoresGridControl> grid = Place<THighScoresGridControl>(kGridXml);
    // A real table goes in first, so that the first pass shows that a wrong value removes it and
    // does not just get ignored.
    grid->SetRecordTable(TVariant(Ref<IRecordTable>(ScoreTable({{"Ann", 300}}))));
    // The frame clears the redraw request, here and at the end of each pass. Without it
    // GetNeedRedraw could still be true from an earlier change and prove nothing.
    Frame();
    // A text, an object of another kind and an empty value. From the second pass on there is no
    // table left to remove, and the grid still asks for a redraw.
    for (const TVariant& value : {TVariant("kingdom"), TVariant(Ref<IWidget>(grid)), TVariant()}) {
        grid->SetProperty("recordtable", value);
        EXPECT_FALSE(grid->GetRecordTable());
        EXPECT_TRUE(grid->GetNeedRedraw());
        const Ref<TSurface> surface = Surface();
        grid->Draw(surface.Get(), 0, 0);
        EXPECT_TRUE(Draws(*grid, "name_stamp").empty());
        Frame();
    }
}

TEST_F(HighScoresGridTest, ColumnsLoadAndSave)
{
    const Ref<THighScoresGridControl> grid = LoadControl<THighScoresGridControl>(kGridXml);
    ASSERT_EQ(grid->GetColumns().size(), 3u);
    EXPECT_EQ(grid->GetColumns()[1].param, "Score");
    EXPECT_EQ(grid->GetColumns()[1].widget, "score_stamp");
    const Ref<IHierStorage> saved = SaveWidget(*grid);
    // The saved XML is loaded into a new grid, which shows that the columns survive the whole way.
    // That includes the column whose widget cannot serve as a stamp.
    const Ref<THighScoresGridControl> again = Create<THighScoresGridControl>();
    again->LoadFromStorage(saved.Get());
    ASSERT_EQ(again->GetColumns().size(), 3u);
    EXPECT_EQ(again->GetColumns()[2].param, "Level");
    EXPECT_EQ(again->GetColumns()[2].widget, "no_stamp");
    // Colours are saved as signed decimal numbers: 0xFF0000FF has its top bit set and becomes
    // -16776961.
    EXPECT_EQ(Attribute(saved.Get(), "color"), std::to_string(static_cast<int32_t>(0xFF0000FFu)));

    again->ClearColumns();
    // With no columns the element itself is left out, not written empty.
    EXPECT_EQ(SaveWidget(*again)->GetChildCount("columns"), 0);
    // Releasing the references also empties the column list, so the grid cannot be saved with its
    // columns afterwards.
    grid->ReleaseReferences();
    EXPECT_TRUE(grid->GetColumns().empty());
}

} // namespace
} // namespace glint::test
