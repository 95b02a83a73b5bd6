// The controls in the dirty-region checker's random scenes, changed the way their own code
// changes them at run time.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/foundation/convert.h"
#include "engine/core/engine.h"
#include "engine/core/messages.h"
#include "game/controls/button_control.h"
#include "game/controls/edit_control.h"
#include "game/controls/check_box_control.h"
#include "engine/services/params.h"
#include "game/controls/high_scores_grid_control.h"
#include "game/controls/label_control.h"
#include "game/controls/list_box_control.h"
#include "game/controls/num_label_control.h"
#include "game/controls/sequence_control.h"
#include "game/controls/text_visualization_control.h"
#include "game/controls/track_bar_control.h"
#include "game/records/high_scores.h"
#include "widgets/support/dirty_checker.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_resources.h"
#include "widgets/core/window.h"

namespace glint::test {
namespace {

// Both ends are included, so Uniform(random, 0, 3) is zero one time in four. Low must not exceed
// high, which the standard distribution requires. Callers pass the scene's own generator, so a
// seed that fails can be run again to build the same scene.
int Uniform(TSceneRandom& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// The alpha byte is either FF or 80 and the other 24 bits are free, so scenes mix opaque and
// half-transparent boxes. A half-transparent box shows whatever lies under it, so stale pixels
// below it also show in the comparison.
uint32_t RandomColour(TSceneRandom& random)
{
    return (Uniform(random, 0, 1) ? 0xFF000000u : 0x80000000u) | static_cast<uint32_t>(Uniform(random, 0, 0xFFFFFF));
}

// A box of that type and name inside a rectangle of that size, shown or not.
std::string BoxXml(TSceneRandom& random, const char* type, const char* name, int32_t width, int32_t height, bool shown)
{
    // Sizes start at 1, so a box is never empty. The offsets below run only to the space left
    // over: with a width of 24 and w of 10, anchor_left is 0 to 14, and the right edge stays at or
    // inside 24.
    const int32_t w = Uniform(random, 1, width);
    const int32_t h = Uniform(random, 1, height);
    // The colour is written as a signed decimal, so 0xFF000000 becomes -16777216. The visible
    // attribute is written only for shown boxes; for the others it is left out.
    return std::string("<widget type=\"") + type + "\" transparentlevel=\"255\" name=\"" + name + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" anchor_left=\"" +
           std::to_string(Uniform(random, 0, width - w)) + "\" anchor_top=\"" + std::to_string(Uniform(random, 0, height - h)) +
           "\" color=\"" + std::to_string(static_cast<int32_t>(RandomColour(random))) + "\"" +
           (shown ? " visible=\"yes\"" : "") + "/>";
}

// A control of the type with one box per image name, each inside the control's rectangle, the
// children given as XML and further elements after them.
template <class C>
Ref<C> MakeControl(TSceneRandom& random, std::initializer_list<const char*> images, bool shown,
                   std::string_view attributes = "", std::string_view children = "", int32_t width = 0,
                   int32_t height = 0, std::string_view elements = "")
{
    // The children are created from their type names while the control loads, so the type keys
    // have to be registered first. Later calls find them registered and return at once.
    EnsureControlClasses();
    Ref<C> control = Create<C>();
    // Zero means a random size, at least 4 by 4. It is settled before the XML is put together,
    // because the image boxes below are placed within the same width and height.
    if (width == 0) width = Uniform(random, 4, 24);
    if (height == 0) height = Uniform(random, 4, 20);
    // Three controls in four start enabled. The caller's attributes go into this same start tag
    // and must not repeat one already written here, since an XML element may not have the same
    // attribute twice.
    std::string xml = "<widget visible=\"yes\" transparentlevel=\"255\" mousestop=\"yes\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\"" + (Uniform(random, 0, 3) ? " enabled=\"yes\" " : " ") +
                      std::string(attributes) + "><widgets>" + std::string(children);
    // The image boxes follow the caller's own children in the widgets element. Each gets its own
    // random size, place and colour, so two pictures of one control seldom cover the same pixels.
    for (const char* image : images) xml += BoxXml(random, "scene_sprite", image, width, height, shown);
    // The further elements go after the closing widgets tag, as siblings of the list of children.
    // The root element needs no type, because the control already exists and only reads its
    // contents from it.
    control->LoadFromStorage(ParseStorage(xml + "</widgets>" + std::string(elements) + "</widget>").Get());
    return control;
}

// Builds a table of zero to five random records. The parameter names Player and Score must match
// the record_structure here and the columns the score grid adds.
Ref<TRecordTable> RandomTable(TSceneRandom& random)
{
    // The table is declared with max_records=4 while up to five records are offered below, so an
    // overfull table is tried as well as an empty one. The doubled backslashes are single
    // separators in the string itself.
    Ref<TRecordTable> table = Create<TRecordTable>("name=t\\max_records=4\\record_structure={param=Score\\param=Player}");
    for (int i = Uniform(random, 0, 5); i > 0; --i) {
        Ref<IParamCollection> params = NewParams();
        params->SetValue("Player", TVariant("p" + std::to_string(i)));
        // Scores are drawn from 0 to 99 and may repeat, while the players p1 to p5 are distinct
        // because the name comes from the loop counter.
        params->SetValue("Score", TVariant(Uniform(random, 0, 99)));
        (void)table->AddRecord(params.Get());
    }
    return table;
}

// The controls are added to the core kinds, so a scene can mix them with plain widgets that
// overlap them. The test runs these kinds without an engine, so a kind that needs a font belongs
// in TextControlKinds.
std::vector<TSceneKind> ControlKinds()
{
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    // The pictures start hidden, so the control itself has to show the one it wants. As their
    // rectangles differ, a change of picture must mark the old area as well as the new one, or
    // pixels of the old picture remain.
    kinds.push_back({"button",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         return MakeControl<TButtonControl>(random, {"image_normal", "image_selected", "image_disabled"},
                                                            false);
                     },
                     [](IWidget& widget, TSceneRandom&) { widget.SetEnabled(!widget.GetEnabled()); }});
    // Unlike the button's, both pictures are loaded as visible, so the label starts from a state
    // in which it may have to hide one.
    kinds.push_back({"label",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         return MakeControl<TLabelControl>(random, {"image_normal", "image_selected"}, true);
                     },
                     [](IWidget& widget, TSceneRandom&) { widget.SetEnabled(!widget.GetEnabled()); }});
    kinds.push_back({"check box",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // There is one picture for each pairing of checked or unchecked with
                         // normal, selected or disabled, and all of them start hidden.
                         return MakeControl<TCheckBoxControl>(random,
                                                              {"image_check_normal", "image_check_selected",
                                                               "image_check_disabled", "image_uncheck_normal",
                                                               "image_uncheck_selected", "image_uncheck_disabled"},
                                                              false);
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         // Half the changes flip the enabled state and half the check mark, so the
                         // two get combined over several steps. The mark goes through the property
                         // table: its present value is read as a bool and the opposite is written
                         // back.
                         if (Uniform(random, 0, 1)) widget.SetEnabled(!widget.GetEnabled());
                         else widget.SetProperty("CheckBoxState", TVariant(!widget.GetProperty("CheckBoxState").Bool()));
                     }});
    kinds.push_back({"track bar",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // The slider's two pictures share its corner and size, as the data draws them.
                         const std::string size = "width=\"" + std::to_string(Uniform(random, 1, 8)) + "\" height=\"" +
                                                  std::to_string(Uniform(random, 1, 12)) + "\"";
                         // Both pictures use the one size string, so a swap between them changes
                         // the colour but not the covered area. At most 8 by 12, they fit the 24
                         // by 12 track. Only the normal picture starts visible.
                         const std::string slider =
                             "<widget type=\"group_widget\" name=\"image_slider\" visible=\"yes\" transparentlevel=\"255\" "
                             "z=\"1\"><widgets><widget type=\"scene_sprite\" name=\"image_slidernormal\" visible=\"yes\" "
                             "transparentlevel=\"255\" color=\"$FFE0C040\" " + size + "/><widget type=\"scene_sprite\" "
                             "name=\"image_sliderselected\" transparentlevel=\"255\" color=\"$FF40E0C0\" " + size +
                             "/></widgets></widget>";
                         // The track has a fixed size, so the bounds used for the slider's size
                         // and for the drag distance below can be chosen to suit it.
                         Ref<TTrackBarControl> track =
                             MakeControl<TTrackBarControl>(random, {"image_track"}, true, "max=\"10\"", slider, 24, 12);
                         return track;
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         auto& track = dynamic_cast<TTrackBarControl&>(widget);
                         // A missing slider takes this branch without a random draw, which keeps
                         // the code below from using a null slider. Positions run from -2 to 12,
                         // so with a max of 10 they include negative values and values above the
                         // maximum.
                         if (!track.GetSlider() || Uniform(random, 0, 1)) {
                             track.SetPosition(Uniform(random, -2, 12));
                             return;
                         }
                         // A drag as the mouse makes it: pressed on the slider, moved, released.
                         const int32_t x = RoundHalfEven(track.GetLeft() + track.GetSlider()->GetAnchorLeft()) + 1;
                         // The press is one pixel right of and below the corner worked out from
                         // the track and the slider's anchor. The move keeps the same y and shifts
                         // x by up to 30 either way, more than the track's width of 24, so a drag
                         // can run past both ends.
                         const int32_t y = RoundHalfEven(track.GetTop()) + 1;
                         (void)track.MouseDown({x, y}, 0, 0);
                         (void)track.MouseMove({x + Uniform(random, -30, 30), y}, 0);
                         // The drag is finished within the same change, by a release at the point
                         // of the press or by loss of the capture, so that the control's two ways
                         // of ending a drag are both covered.
                         if (Uniform(random, 0, 1)) (void)track.MouseUp({x, y}, 0, 0);
                         else track.CaptureLost();
                     }});
    kinds.push_back({"list box",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // The content box is 16 high and a row is 4, so four rows fit. The
                         // selection background is 20 wide and starts at -1, one pixel beyond the
                         // 18-wide text on either side. It is half transparent, so drawing it
                         // twice, or over stale pixels, gives a different colour.
                         Ref<TListBoxControl> list = MakeControl<TListBoxControl>(
                             random, {}, false, "rowheight=\"4\" color=\"$FF2040C0\" selectedcolor=\"$FFF0E000\"",
                             "<widget type=\"scene_sprite\" name=\"image_contentbox\" anchor_left=\"2\" anchor_top=\"2\" "
                             "width=\"18\" height=\"16\"/>"
                             "<widget type=\"test_stamp\" name=\"image_selectedbackground\" transparentlevel=\"255\" "
                             "anchor_left=\"-1\" width=\"20\" height=\"4\" color=\"$8000FF00\"/>"
                             "<widget type=\"test_stamp\" name=\"text\" transparentlevel=\"255\" width=\"18\" height=\"3\"/>"
                             "<widget type=\"ButtonControl\" name=\"button_up\" width=\"2\" height=\"2\"/>"
                             "<widget type=\"ButtonControl\" name=\"button_down\" width=\"2\" height=\"2\"/>",
                             24, 20);
                         // Zero to six rows against the four that fit, so lists start out empty,
                         // partly filled or longer than the box.
                         for (int i = Uniform(random, 0, 6); i > 0; --i) (void)list->AddString("row", "");
                         return list;
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         auto& list = dynamic_cast<TListBoxControl&>(widget);
                         // The five changes are equally likely. None of them first checks how many
                         // rows there are, so deleting, selecting and scrolling also happen on
                         // short and empty lists.
                         switch (Uniform(random, 0, 4)) {
                         case 0: (void)list.AddString("row", ""); break;
                         // The index goes from 0 to 5 whatever the list holds, so it may name a
                         // row that does not exist. The same holds for the selection below.
                         case 1: list.DeleteString(TVariant(Uniform(random, 0, 5))); break;
                         case 2: list.SetSelectedIndex(Uniform(random, 0, 5)); break;
                         // The list's handler is called directly, so the click does not depend on
                         // the button being visible or under the mouse. The reference FindWidget
                         // returns lasts until the call ends, which keeps the sender alive for the
                         // handler.
                         case 3:
                             // A scroll button's click, as the button reports it.
                             list.OnWidgetEvent(list.FindWidget(Uniform(random, 0, 1) ? "button_up" : "button_down").Get(),
                                                1, 0);
                             break;
                         // Clearing removes all rows at once, and the changes that follow then
                         // start from an empty list.
                         default: list.ClearStrings(); break;
                         }
                     }});
    kinds.push_back({"sequence",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // Half the sequences get a step duration of 30 and the rest are loaded
                         // without one, so both the given and the default duration are tried.
                         return MakeControl<TSequenceControl>(random, {"a", "b", "c"}, true,
                                                              Uniform(random, 0, 1) ? "step_duration_time=\"30\"" : "");
                     },
                     [](IWidget& widget, TSceneRandom&) {
                         auto& sequence = dynamic_cast<TSequenceControl&>(widget);
                         // The next step is asked for without a bound. With the three pictures a,
                         // b and c, repeated changes go beyond the last one, and what happens
                         // there is left to the control.
                         sequence.GoToStep(sequence.GetCurrentStep() + 1);
                     },
                     true});
    kinds.push_back({"number label",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // The control's size is random but at least 4 by 4, so the digits stamp
                         // itself fits inside even the smallest label.
                         return MakeControl<TNumLabelControl>(
                             random, {}, false, "maxincrementaldurationtime=\"60\"",
                             "<widget type=\"test_stamp\" name=\"digits\" visible=\"yes\" transparentlevel=\"255\" "
                             "width=\"4\" height=\"4\"/>");
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         // The stamp shows the digits as a colour: each value its own picture.
                         auto& label = dynamic_cast<TNumLabelControl&>(widget);
                         // Targets may have either sign, and a new one can be set while the label
                         // is still counting towards the last.
                         label.SetTargetValue(Uniform(random, -500, 500));
                     },
                     true});
    kinds.push_back({"score grid",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // At a row height of 4 the 16-high grid has room for four rows, as many
                         // as max_records in RandomTable. The stamps take 0 to 8 and 10 to 16
                         // across, leaving a gap between the columns and a margin at the right.
                         Ref<THighScoresGridControl> grid = MakeControl<THighScoresGridControl>(
                             random, {}, false, "rowheight=\"4\" color=\"$FF60A0FF\" selectedcolor=\"$FFFF4000\"",
                             "<widget type=\"test_stamp\" name=\"name\" width=\"8\" height=\"3\"/>"
                             "<widget type=\"test_stamp\" name=\"score\" anchor_left=\"10\" width=\"6\" height=\"3\"/>",
                             18, 16);
                         // Each column pairs a record parameter with the name of the child stamp
                         // that shows it, so these names must agree with RandomTable and with the
                         // XML above.
                         grid->AddColumn("Player", "name");
                         grid->AddColumn("Score", "score");
                         grid->SetRecordTable(TVariant(Ref<IRecordTable>(RandomTable(random))));
                         return grid;
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         // The whole table is replaced through the property, not edited in place.
                         // The new one may have fewer rows or none, and then the area of the rows
                         // that vanished has to be redrawn.
                         widget.SetProperty("recordtable", TVariant(Ref<IRecordTable>(RandomTable(random))));
                     }});
    return kinds;
}

// The controls that draw text, over a font of 3 x 5 cells.
std::vector<TSceneKind> TextControlKinds()
{
    // These kinds name a font resource called font, so they work only with an engine that has it;
    // the test below adds it under that name.
    std::vector<TSceneKind> kinds = CoreSceneKinds();
    kinds.push_back({"edit",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // The text is 18 wide and a cell is 3, so the six characters that max
                         // allows fill it exactly. The cursor covers rows 1 to 7 and the text rows
                         // 2 to 6, so the cursor reaches one pixel above and below the text.
                         return MakeControl<TEditControl>(
                             random, {}, false, "tabstop=\"yes\" max=\"6\"",
                             "<widget type=\"text_widget\" name=\"text\" visible=\"yes\" transparentlevel=\"255\" "
                             "anchor_left=\"2\" anchor_top=\"2\" width=\"18\" height=\"5\" resourcename=\"font\"/>"
                             "<widget type=\"scene_sprite\" name=\"cursor\" transparentlevel=\"255\" anchor_left=\"1\" "
                             "anchor_top=\"1\" width=\"1\" height=\"7\" color=\"$FFFFFF00\"/>",
                             24, 10);
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         // Typing as the player does: focused, characters and caret keys.
                         IWindow* window = widget.GetOwner() ? widget.GetOwner()->GetWindow() : nullptr;
                         // A widget without an owner has no window, and the focus step is then
                         // skipped. The focus is set only when it is elsewhere, so typing on does
                         // not restart it with each key.
                         if (window && window->GetFocus().Get() != &widget) window->SetFocus(&widget);
                         // Seven characters, the last a backspace, so the index below runs from 0
                         // to 6 and never picks the terminating null. A change to this string
                         // needs a new upper bound there, and new printable characters need a
                         // place in the test font.
                         static constexpr char16_t kTyped[] = u"ABC ab\b";
                         static constexpr uintptr_t kKeys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
                         // Two changes in three send a character and one moves the caret, so text
                         // builds up while the caret still gets to both ends and into the middle.
                         if (Uniform(random, 0, 2))
                             (void)widget.KeyEvent(WM_CHAR, kTyped[Uniform(random, 0, 6)], 0);
                         else
                             (void)widget.KeyEvent(WM_KEYDOWN, kKeys[Uniform(random, 0, 3)], 0);
                     }});
    kinds.push_back({"text visualisation",
                     [](TSceneRandom& random) -> Ref<IWidget> {
                         // Both delays may be zero, so letters with no wait at all are covered
                         // along with staggered ones.
                         const std::string delays = "startdelaytime=\"" + std::to_string(Uniform(random, 0, 30)) +
                                                    "\" letterdelaytime=\"" + std::to_string(Uniform(random, 0, 20)) + "\"";
                         // The longer text, AB Ca, takes 5 cells or 15 pixels of the 18. The
                         // second line starts at 6, one pixel below the first, and ends at 11
                         // within the height of 12. The factories go in as further elements after
                         // the widgets; their strings are templates whose names between percent
                         // signs stand for values that differ from letter to letter.
                         Ref<TControlTextVizualization> viz = MakeControl<TControlTextVizualization>(
                             random, {}, false, delays,
                             "<widget type=\"group_widget\" name=\"letters_group\" transparentlevel=\"255\" z=\"1\"/>"
                             "<widget type=\"text_widget\" name=\"a\" visible=\"yes\" transparentlevel=\"255\" "
                             "width=\"18\" height=\"5\" resourcename=\"font\" text=\"AB Ca\"/>"
                             "<widget type=\"text_widget\" name=\"b\" visible=\"yes\" transparentlevel=\"255\" "
                             "anchor_top=\"6\" width=\"18\" height=\"5\" resourcename=\"font\" text=\"bA\"/>",
                             20, 12,
                             "<widgetfactories>"
                             "<widgetfactory type=\"WidgetFactory\" name=\"vizualization_letter\"><widgetstring>"
                             "<widget type=\"text_widget\" name=\"%name%\" visible=\"yes\" anchor_left=\"%anchor_left%\" "
                             "anchor_top=\"%anchor_top%\" width=\"%width%\" height=\"%height%\" resourcename=\"font\"/>"
                             "</widgetstring></widgetfactory>"
                             "<widgetfactory type=\"WidgetFactory\" name=\"transparent_widget\"><widgetstring>"
                             "<widget type=\"transparent_scenario\" name=\"%name%\" timetolive=\"40\" "
                             "start_trans_level=\"0\" end_trans_level=\"255\"/>"
                             "</widgetstring></widgetfactory></widgetfactories>");
                         return viz;
                     },
                     [](IWidget& widget, TSceneRandom& random) {
                         auto& viz = dynamic_cast<TControlTextVizualization&>(widget);
                         // Either the letters are built again or the control gets a mouse release
                         // directly, and both may come while earlier letters are still appearing.
                         if (Uniform(random, 0, 1)) viz.BuildLetters();
                         else (void)viz.MouseUp({0, 0}, 0, 0);
                     },
                     true});
    return kinds;
}

TEST(ControlsDirtyRegionTest, RedrawingTheDirtyRegionMatchesAFullRedraw)
{
    const std::vector<TSceneKind> kinds = ControlKinds();
    // The seeds are fixed, so each run checks the same 300 sequences. An empty failure text means
    // the scene matched. EXPECT lets the remaining seeds run after a mismatch, and the message
    // names the seed to repeat.
    for (uint32_t seed = 1; seed <= 300; ++seed) EXPECT_EQ(CheckDirtyRegions(kinds, seed).failure, "") << "seed " << seed;
}

TEST(ControlsDirtyRegionTest, TextControlsToo)
{
    // Done here as well as in MakeControl, because the engine and the font are created before the
    // first control is.
    EnsureControlClasses();
    Ref<TEngine> engine = Create<TEngine>();
    // The font holds the letters and the space used by kTyped and by the two texts above, in cells
    // of 3 by 5 that the widget sizes are worked out from.
    AddCellFont(*engine, "font", u"ABCab ", 3, 5);
    TDirtyCheckOptions options;
    // The options hold a plain pointer, so the engine reference above must outlive the loop.
    options.engine = engine.Get();
    const std::vector<TSceneKind> kinds = TextControlKinds();
    int dirtyFrames = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const TDirtyCheckResult result = CheckDirtyRegions(kinds, seed, options);
        EXPECT_EQ(result.failure, "") << "seed " << seed;
        dirtyFrames += result.dirtyFrames;
    }
    // Scenes that hardly ever had a dirty frame would pass the comparison without testing much, so
    // the total must exceed 3600, an average of more than 12 per seed. The 300 is the loop's count
    // and must change with it.
    EXPECT_GT(dirtyFrames, 300 * 12);
}

} // namespace
} // namespace glint::test
