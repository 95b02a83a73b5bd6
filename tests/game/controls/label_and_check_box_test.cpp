/*
 * Checks how a label and a check box choose the images they show and what they do with mouse
 * input. A test builds the control from XML, places it under the root, moves the pointer or sends
 * mouse messages, and then reads the visible children and the events sent. Except in the property
 * test, each table row gets a fresh control that is deleted by name at the end, because the rows
 * share one root and one screen. Where the pointer decides the picture, a frame runs after the
 * pointer move and before the images are read.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/core/messages.h"
#include "game/controls/check_box_control.h"
#include "game/controls/label_control.h"

namespace glint::test {
namespace {

// Both images are visible in the data, so a label that leaves them alone shows both. The disabled
// rows of the table rely on this.
std::string LabelXml(std::string_view attributes, bool withSelected = true)
{
    return std::string(R"(<widget type="LabelControl" name="label" visible="yes" mousestop="yes" width="80"
                              height="20" )") +
           std::string(attributes) + R"(><widgets>
             <widget type="scene_sprite" name="image_normal" visible="yes" width="80" height="20"/>)" +
           (withSelected ? R"(<widget type="scene_sprite" name="image_selected" visible="yes" width="80" height="20"/>)"
                         : "") +
           "</widgets></widget>";
}

class LabelTest : public ControlTest {};

TEST_F(LabelTest, ShowsItsSelectedImageWhileThePointerIsOverIt)
{
    struct Case {
        const char* name;
        std::string xml;
        bool hover;
        Names shown;
    };
    const Case cases[] = {
        {"enabled", LabelXml(R"(enabled="yes")"), false, {"image_normal"}},
        {"enabled, pointer over it", LabelXml(R"(enabled="yes")"), true, {"image_selected"}},
        {"without a selected image", LabelXml(R"(enabled="yes")", false), true, {"image_normal"}},
        // Disabled: the images stay as the data left them.
        {"disabled", LabelXml(""), false, {"image_normal", "image_selected"}},
        {"disabled, pointer over it", LabelXml(""), true, {"image_normal", "image_selected"}},
    };
    for (const Case& c : cases) {
        const Ref<TLabelControl> label = Place<TLabelControl>(c.xml);
        // The label is 80 wide, so x 40 lies on it and x 400 lies off it.
        PointerAt(c.hover ? 40 : 400, 10);
        Frame();
        EXPECT_EQ(VisibleChildren(*label), c.shown) << c.name;
        // The hover flag follows the pointer on a disabled label too, although its images do not
        // change.
        EXPECT_EQ(label->GetHover(), c.hover) << c.name;
        root->GetWidgets()->Delete(TVariant("label"));
    }
}

// The label is enabled and has mousestop set, yet a click on it comes back unhandled.
TEST_F(LabelTest, TakesNoClicksAndSendsNoEvents)
{
    (void)Place<TLabelControl>(LabelXml(R"(enabled="yes")"));
    EXPECT_FALSE(Click(40, 10));
    EXPECT_FALSE(screen->GetCapture());
    EXPECT_TRUE(TakeEvents().empty());
}

// The omit text is searched for each image name, so one string can leave out several images. No
// name is part of another: "image_check_normal" does not occur in "image_uncheck_normal".
std::string CheckBoxXml(std::string_view attributes, std::string_view omit = "")
{
    std::string xml = std::string(R"(<widget type="CheckBoxControl" name="check" visible="yes" mousestop="yes"
                                      width="120" height="30" )") +
                      std::string(attributes) + "><widgets>";
    for (const char* image : {"image_check_normal", "image_check_selected", "image_check_disabled",
                              "image_uncheck_normal", "image_uncheck_selected", "image_uncheck_disabled"})
        if (omit.find(image) == std::string_view::npos)
            xml += std::string(R"(<widget type="scene_sprite" width="30" height="30" name=")") + image + "\"/>";
    return xml + "</widgets></widget>";
}

class CheckBoxTest : public ControlTest {};

TEST_F(CheckBoxTest, ShowsOneOfSixImages)
{
    struct Case {
        const char* attributes;
        bool checked;
        bool hover;
        const char* omit;
        Names shown;
        // Disabled, the state is 0 unchecked or 1 checked. Enabled, it is 2, plus 2 if checked,
        // plus 1 under the pointer, so checked with hover gives 2 + 2 + 1 = 5. The number stays 5
        // when image_check_selected is missing and image_check_normal is shown in its place.
        int state;
    };
    const Case cases[] = {
        {"", false, false, "", {"image_uncheck_disabled"}, 0},
        {"", true, false, "", {"image_check_disabled"}, 1},
        {R"(enabled="yes")", false, false, "", {"image_uncheck_normal"}, 2},
        {R"(enabled="yes")", false, true, "", {"image_uncheck_selected"}, 3},
        {R"(enabled="yes")", true, false, "", {"image_check_normal"}, 4},
        {R"(enabled="yes")", true, true, "", {"image_check_selected"}, 5},
        // Missing images fall back to the normal ones.
        {"", false, false, "image_uncheck_disabled", {"image_uncheck_normal"}, 0},
        {"", true, false, "image_check_disabled", {"image_check_normal"}, 1},
        {R"(enabled="yes")", false, true, "image_uncheck_selected", {"image_uncheck_normal"}, 3},
        {R"(enabled="yes")", true, true, "image_check_selected", {"image_check_normal"}, 5},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.attributes) + (c.checked ? " checked" : "") + (c.hover ? " hover" : "") +
                                 " without " + c.omit;
        const Ref<TCheckBoxControl> check = Place<TCheckBoxControl>(CheckBoxXml(c.attributes, c.omit));
        check->SetProperty("CheckBoxState", TVariant(c.checked));
        PointerAt(c.hover ? 10 : 400, 10);
        Frame();
        EXPECT_EQ(VisibleChildren(*check), c.shown) << name;
        EXPECT_EQ(check->GetImageState(), c.state) << name;
        root->GetWidgets()->Delete(TVariant("check"));
    }
}

// The left release decides. After a press at 10,10, a release at 200,10 is off the box, which is
// 120 wide, and changes nothing. The edges belong to the box, so a release at 120,30 still toggles
// it. Two clicks toggle twice and end unchecked with two events.
TEST_F(CheckBoxTest, PressAndReleaseTable)
{
    struct Step {
        uint32_t message;
        int32_t x, y;
    };
    struct Case {
        const char* name;
        const char* attributes;
        std::vector<Step> steps;
        bool checked;
        size_t events;
    };
    const Case cases[] = {
        {"click", R"(enabled="yes")", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}}, true, 1},
        {"two clicks", R"(enabled="yes")",
         {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}, {WM_LBUTTONDOWN, 100, 25}, {WM_LBUTTONUP, 100, 25}},
         false, 2},
        {"released outside", R"(enabled="yes")", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 200, 10}}, false, 0},
        {"released on the edge", R"(enabled="yes")", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 120, 30}}, true, 1},
        {"right button", R"(enabled="yes")", {{WM_RBUTTONDOWN, 10, 10}, {WM_RBUTTONUP, 10, 10}}, false, 0},
        {"disabled", "", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}}, false, 0},
    };
    for (const Case& c : cases) {
        const Ref<TCheckBoxControl> check = Place<TCheckBoxControl>(CheckBoxXml(c.attributes));
        for (const Step& step : c.steps) (void)Mouse(step.message, step.x, step.y);
        EXPECT_EQ(check->GetChecked(), c.checked) << c.name;
        // A toggle sends one event with the box's name and code 2, so the expected list is that
        // event repeated.
        EXPECT_EQ(TakeEvents(), std::vector<TSentEvent>(c.events, {"check", 2})) << c.name;
        // The capture must be gone after a release outside as well, or later mouse input would
        // keep going to this box.
        EXPECT_FALSE(screen->GetCapture()) << c.name;
        EXPECT_TRUE(engine->sounds.empty()) << c.name;
        root->GetWidgets()->Delete(TVariant("check"));
    }
}

TEST_F(CheckBoxTest, TheStatePropertyReadsAndWritesSilently)
{
    const Ref<TCheckBoxControl> check = Place<TCheckBoxControl>(CheckBoxXml(R"(enabled="yes")"));
    EXPECT_EQ(check->GetProperty("CheckBoxState"), TVariant(false));
    struct Case {
        TVariant value;
        bool checked;
    };
    const Case cases[] = {
        {TVariant(true), true}, {TVariant("no"), false}, {TVariant("yes"), true},
        {TVariant("maybe"), true}, {TVariant(0), false}, {TVariant(), false},
    };
    // The rows share one check box, so each starts from the state the row before left: "maybe"
    // follows "yes", and the box still reads true.
    for (const Case& c : cases) {
        check->SetProperty("CheckBoxState", c.value);
        EXPECT_EQ(check->GetProperty("CheckBoxState"), TVariant(c.checked)) << c.value.ToText();
        // No frame runs between the write and this check, so setting the property has to switch
        // the image by itself.
        EXPECT_EQ(VisibleChildren(*check), Names{c.checked ? "image_check_normal" : "image_uncheck_normal"});
    }
    // Some of the six writes change the state, but unlike a click they send no event.
    EXPECT_TRUE(TakeEvents().empty());
}

} // namespace
} // namespace glint::test
