/*
 * Makes random widgets that transform or mask a child, and makes random changes to them, for
 * scenes that run them. A kind pairs a function that builds a widget around a random sprite with
 * one that applies a single random step to it, often to the sprite instead of the widget, and the
 * two tables hand out these pairs. Random choices in a scene come from the generator passed in, so
 * an added or removed draw shifts all that follow. The masked kind finds its masks only once
 * AddSceneMasks has put them into the engine.
 */
#include "transform_dirty_kinds.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/foundation/registry.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_resources.h"
#include "widgets/transform/masks/contour_widget.h"
#include "widgets/transform/masks/cut_sector_widget.h"
#include "widgets/transform/masks/masked_widget.h"
#include "widgets/transform/masks/scroll_area_widget.h"
#include "widgets/transform/rotate_widget.h"

namespace glint::test {

namespace {

// The sides run from 1 to 12, so a picture is never empty. About 15 pixels in 100 are fully
// transparent and the others take a random colour, which gives contours and masks holes and ragged
// edges to work on.
Ref<TSurface> RandomPicture(TSceneRandom& random)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(SceneUniform(random, 1, 12), SceneUniform(random, 1, 12));
    picture->SetHasAlpha(true);
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            picture->ScanLine(y)[x] = SceneChance(random, 15) ? 0u : SceneColour(random);
    return picture;
}

// The value 1 is listed twice so that the unscaled case comes up more often. Negative zooms are
// included and 0 is not. The upper bound of the draw is the last index and must follow the table's
// length.
double RandomZoom(TSceneRandom& random)
{
    static constexpr double kZooms[] = {1, 1, 0.5, 0.75, 1.5, 2, -1, -0.5, 1.25, 0.3};
    return kZooms[SceneUniform(random, 0, 9)];
}

// Holds 0 and 360, which look alike but are different numbers, as well as quarter turns, slanted
// angles and negative ones. The upper bound of the draw is the last index here too.
double RandomAngle(TSceneRandom& random)
{
    static constexpr double kAngles[] = {0, 360, 90, 30, -45, 180, 12.5, 270, -100};
    return kAngles[SceneUniform(random, 0, 8)];
}

// Common start of the kinds built in code: a visible widget, fully opaque about 70 times in 100,
// around a new child. The child's anchors are set here because MakeTransformChild places it at 0,
// 0; with anchors from -3 to 3 its bounds often do not start at the widget's corner.
template <class W>
Ref<W> MakeAroundChild(TSceneRandom& random)
{
    Ref<W> widget = Create<W>();
    widget->SetVisible(true);
    widget->SetTransparentLevel(static_cast<uint8_t>(SceneChance(random, 70) ? 255 : SceneUniform(random, 0, 255)));
    Ref<IWidget> child = MakeTransformChild(random);
    child->SetAnchorLeft(SceneQuarters(random, -3, 3));
    child->SetAnchorTop(SceneQuarters(random, -3, 3));
    widget->SetChildWidget(child);
    return widget;
}

// Shared by the plain, rotating and timed rotating widgets, which are all passed as a TZoomWidget.
// Half the time both axes get the same zoom, which independent draws would seldom give. The centre
// may lie before the child's corner or beyond its far edge.
void SetZoomParameters(TZoomWidget& widget, TSceneRandom& random)
{
    widget.SetZoomX(RandomZoom(random));
    widget.SetZoomY(SceneChance(random, 50) ? widget.GetZoomX() : RandomZoom(random));
    widget.SetCenterX(SceneQuarters(random, -2, 8));
    widget.SetCenterY(SceneQuarters(random, -2, 8));
    widget.SetSmooth(SceneChance(random, 50));
}

Ref<IWidget> MakeSmoothMove(TSceneRandom& random)
{
    Ref<TSmoothMoveWidget> widget = MakeAroundChild<TSmoothMoveWidget>(random);
    // Half the widgets use a step of 0.25; the others draw from 0 to 1 and so can reach both ends
    // of the allowed range.
    widget->SetSamplingStep(SceneChance(random, 50) ? 0.25 : SceneQuarters(random, 0, 1));
    return widget;
}

// Like the other change functions, this casts by reference, so a widget of the wrong type throws
// std::bad_cast instead of being passed over. A widget without a child is left unchanged when the
// draw picks the child.
void ChangeSmoothMove(IWidget& widget, TSceneRandom& random)
{
    auto& move = dynamic_cast<TSmoothMoveWidget&>(widget);
    if (SceneChance(random, 30)) move.SetSamplingStep(SceneQuarters(random, 0, 1));
    else if (IWidget* child = move.GetChildWidget()) ChangeTransformChild(*child, random);
}

Ref<IWidget> MakeZoom(TSceneRandom& random)
{
    Ref<TZoomWidget> widget = MakeAroundChild<TZoomWidget>(random);
    SetZoomParameters(*widget, random);
    return widget;
}

// The cast accepts classes derived from TZoomWidget, which lets ChangeRotate and ChangeTimedRotate
// pass their own widgets on to it. The smooth flag is flipped, not drawn, so that case is a real
// change each time.
void ChangeZoom(IWidget& widget, TSceneRandom& random)
{
    auto& zoom = dynamic_cast<TZoomWidget&>(widget);
    switch (SceneUniform(random, 0, 4)) {
    case 0: zoom.SetZoomX(RandomZoom(random)); break;
    case 1: zoom.SetZoomY(RandomZoom(random)); break;
    case 2: zoom.SetCenterX(SceneQuarters(random, -2, 8)); break;
    case 3: zoom.SetSmooth(!zoom.GetSmooth()); break;
    default:
        if (IWidget* child = zoom.GetChildWidget()) ChangeTransformChild(*child, random);
        break;
    }
}

Ref<IWidget> MakeRotate(TSceneRandom& random)
{
    Ref<TRotateWidget> widget = MakeAroundChild<TRotateWidget>(random);
    SetZoomParameters(*widget, random);
    widget->SetAngle(RandomAngle(random));
    return widget;
}

void ChangeRotate(IWidget& widget, TSceneRandom& random)
{
    auto& rotate = dynamic_cast<TRotateWidget&>(widget);
    // Half of the angle changes jump to a value from the table and half add 7.5 to the present
    // one. The sum is not wrapped, so repeated steps leave the table's values and can pass 360.
    if (SceneChance(random, 40)) rotate.SetAngle(SceneChance(random, 50) ? RandomAngle(random) : rotate.GetAngle() + 7.5);
    else ChangeZoom(widget, random);
}

// The rotation time runs from 100 to 3000 in steps of 100, so it starts out positive. About 15 in
// 100 of these widgets start with rotation off.
Ref<IWidget> MakeTimedRotate(TSceneRandom& random)
{
    Ref<TTimedRotateWidget> widget = MakeAroundChild<TTimedRotateWidget>(random);
    SetZoomParameters(*widget, random);
    widget->SetStartAngle(RandomAngle(random));
    widget->SetRotationTime(SceneUniform(random, 1, 30) * 100);
    widget->SetRotate(SceneChance(random, 85));
    return widget;
}

void ChangeTimedRotate(IWidget& widget, TSceneRandom& random)
{
    auto& rotate = dynamic_cast<TTimedRotateWidget&>(widget);
    // The second chance is drawn only if the first fails, so out of 100 changes about 20 switch
    // rotation, 16 set the time and 64 go to ChangeZoom. The time can become -100 or 0 here, which
    // holds the widget at its start angle.
    if (SceneChance(random, 20)) rotate.SetRotate(!rotate.GetRotate());
    else if (SceneChance(random, 20)) rotate.SetRotationTime(SceneUniform(random, -1, 30) * 100);
    else ChangeZoom(widget, random);
}

// A widget of that type whose bound function sets its results (column 0, in order) from its
// clock by the expression, around a small child: it changes by itself while the scene runs.
Ref<IWidget> MakeClockDriven(TSceneRandom& random, std::string_view type, const std::string& attributes,
                             std::initializer_list<std::string_view> results, const std::string& expression)
{
    // Each result gets the next row of column 0: zoomx and zoomy take rows 0 and 1, while
    // currenttime has column 1 to itself. The order of the list is therefore the order of the
    // rows.
    std::string defs;
    int row = 0;
    for (const std::string_view result : results)
        defs += R"(<paramdef name=")" + std::string(result) + R"(" col="0" row=")" + std::to_string(row++) +
                R"(" static="yes"/>)";
    // The pieces are joined into the XML as they are, without escaping, so the attributes and the
    // expression must not hold characters such as < or & that XML reserves.
    const std::string xml = R"(<widget type=")" + std::string(type) + R"(" visible="yes" )" + attributes +
                            R"(><function_widget type="function_eval" name="clock"><paramspace><paramdefs>)" + defs +
                            R"(<paramdef name="currenttime" col="1" row="0" static="yes"/></paramdefs></paramspace>)"
                            R"(<expression>)" + expression + R"(</expression></function_widget></widget>)";
    // The type has to name a widget that can be queried as a TDecorateWidget, since the child is
    // attached through that interface. The child is added after loading because it is a random
    // object and not part of the XML.
    Ref<TDecorateWidget> widget = Query<TDecorateWidget>(CreateTypedFromElement(ParseStorage(xml).Get()));
    widget->SetChildWidget(MakeTransformChild(random));
    return widget;
}

// A zoom that its function swings with the clock, about a random centre.
Ref<IWidget> MakeSwingingZoom(TSceneRandom& random)
{
    const std::string attributes = std::string(R"(smooth=")") + (SceneChance(random, 50) ? "yes" : "no") +
                                   R"(" centerx=")" + std::to_string(SceneUniform(random, 0, 6)) + R"(" centery=")" +
                                   std::to_string(SceneUniform(random, 0, 6)) + R"(")";
    // The sine keeps zoomx between 0.25 and 1.75 and the cosine keeps zoomy between 0.75 and 1.75,
    // so neither reaches 0 or turns negative. Their divisors are separate, so the two axes mostly
    // differ. The line break separates the two assignments.
    return MakeClockDriven(random, "zoom_widget", attributes, {"zoomx", "zoomy"},
                           "zoomx := 1 + 0.75 * sin(currenttime / " + std::to_string(SceneUniform(random, 40, 400)) +
                               ")\nzoomy := 1.25 - 0.5 * cos(currenttime / 90)");
}

// A thickness of 0 and a hidden contour are both possible, so the scenes also cover a contour
// widget that has no outline to draw. Half of the alpha limits are 0, and the rest cover the whole
// byte range, so the cast loses nothing.
Ref<IWidget> MakeContour(TSceneRandom& random)
{
    Ref<TContourWidget> widget = MakeAroundChild<TContourWidget>(random);
    widget->SetThickness(SceneUniform(random, 0, 4));
    widget->SetContourColor(SceneColour(random));
    widget->SetAlphaLimit(static_cast<uint8_t>(SceneChance(random, 50) ? 0 : SceneUniform(random, 0, 255)));
    widget->SetShowContour(SceneChance(random, 80));
    return widget;
}

void ChangeContour(IWidget& widget, TSceneRandom& random)
{
    auto& contour = dynamic_cast<TContourWidget&>(widget);
    IWidget* child = contour.GetChildWidget();
    // Case 4 shows or hides the child without touching the widget's own settings, so the contour
    // has to notice a change that comes from its child.
    switch (SceneUniform(random, 0, 5)) {
    case 0: contour.SetThickness(SceneUniform(random, 0, 4)); break;
    case 1: contour.SetContourColor(SceneColour(random)); break;
    case 2: contour.SetShowContour(!contour.GetShowContour()); break;
    case 3: contour.SetAlphaLimit(static_cast<uint8_t>(SceneUniform(random, 0, 255))); break;
    case 4:
        if (child) child->SetVisible(!child->GetVisible());
        break;
    default:
        if (child) ChangeTransformChild(*child, random);
        break;
    }
}

// Gives multiples of 22.5 from -180 to 360, both ends included.
double RandomSectorAngle(TSceneRandom& random) { return SceneUniform(random, -8, 16) * 22.5; }

// Start and end are drawn independently, so the end may equal the start or lie before it, for
// example 90 to -45.
Ref<IWidget> MakeCutSector(TSceneRandom& random)
{
    Ref<TCutSectorWidget> widget = MakeAroundChild<TCutSectorWidget>(random);
    widget->SetCenterX(SceneQuarters(random, -2, 12));
    widget->SetCenterY(SceneQuarters(random, -2, 12));
    widget->SetStartAngle(RandomSectorAngle(random));
    widget->SetEndAngle(RandomSectorAngle(random));
    return widget;
}

void ChangeCutSector(IWidget& widget, TSceneRandom& random)
{
    auto& sector = dynamic_cast<TCutSectorWidget&>(widget);
    switch (SceneUniform(random, 0, 3)) {
    case 0: sector.SetStartAngle(RandomSectorAngle(random)); break;
    // Adding 15 moves the end off the multiples of 22.5, and as nothing here wraps it, repeated
    // changes carry it past 360: 360 becomes 375.
    case 1: sector.SetEndAngle(sector.GetEndAngle() + 15); break;
    case 2: sector.SetCenterX(SceneQuarters(random, -2, 12)); break;
    default:
        if (IWidget* child = sector.GetChildWidget()) ChangeTransformChild(*child, random);
        break;
    }
}

// A sector that its function sweeps with the clock, as a countdown does.
Ref<IWidget> MakeSweepingSector(TSceneRandom& random)
{
    // The start is fixed at -90, which is also what the expression gives at clock 0, so the sector
    // opens from nothing. With a divisor of 1 to 6 the end has gone 360 degrees round after 360 to
    // 2160 units of the clock, and it keeps growing after that.
    const std::string attributes = R"(centerx=")" + std::to_string(SceneUniform(random, 0, 10)) + R"(" centery=")" +
                                   std::to_string(SceneUniform(random, 0, 10)) + R"(" startangle="-90")";
    return MakeClockDriven(random, "cutsector_widget", attributes, {"endangle"},
                           "endangle := currenttime / " + std::to_string(SceneUniform(random, 1, 6)) + " - 90");
}

// The view takes 0 to 12 pixels each way over a child that may be smaller or larger, and the
// shifts run from -2 to 10. Empty views, views beyond the child and shifts that must be held
// within limits all come up this way.
Ref<IWidget> MakeScrollArea(TSceneRandom& random)
{
    Ref<TScrollAreaWidget> widget = MakeAroundChild<TScrollAreaWidget>(random);
    widget->SetAreaWidth(SceneUniform(random, 0, 12));
    widget->SetAreaHeight(SceneUniform(random, 0, 12));
    widget->SetShiftLeft(SceneUniform(random, -2, 10));
    widget->SetShiftTop(SceneUniform(random, -2, 10));
    return widget;
}

void ChangeScrollArea(IWidget& widget, TSceneRandom& random)
{
    auto& area = dynamic_cast<TScrollAreaWidget&>(widget);
    switch (SceneUniform(random, 0, 4)) {
    case 0: area.SetShiftLeft(SceneUniform(random, -2, 14)); break;
    // The step is taken from the shift that GetShiftTop reports, and it may be 0, in which case
    // nothing changes.
    case 1: area.SetShiftTop(area.GetShiftTop() + SceneUniform(random, -3, 3)); break;
    case 2: area.SetAreaWidth(SceneUniform(random, 0, 16)); break;
    case 3: area.SetAreaHeight(SceneUniform(random, 0, 16)); break;
    default:
        if (IWidget* child = area.GetChildWidget()) ChangeTransformChild(*child, random);
        break;
    }
}

Ref<IWidget> MakeMasked(TSceneRandom& random)
{
    Ref<TMaskedSurfaceWidget> widget = MakeAroundChild<TMaskedSurfaceWidget>(random);
    // These names must be the two that AddSceneMasks registers; with another name the mask is not
    // found and the widget draws nothing.
    widget->SetResourceName(SceneChance(random, 50) ? "mask_a" : "mask_b");
    return widget;
}

void ChangeMasked(IWidget& widget, TSceneRandom& random)
{
    auto& masked = dynamic_cast<TMaskedSurfaceWidget&>(widget);
    // Swapping the name always picks the other mask, so this branch never sets the name already in
    // use.
    if (SceneChance(random, 30)) masked.SetResourceName(masked.GetResourceName() == "mask_a" ? "mask_b" : "mask_a");
    else if (IWidget* child = masked.GetChildWidget()) ChangeTransformChild(*child, random);
}

} // namespace

// The generator has its own fixed seed, so the masks do not depend on a scene's seed and take no
// draws from it. A mask that could not be added is skipped without drawing a picture, so the next
// one would get the picture meant for it.
void AddSceneMasks(IEngine& engine)
{
    TSceneRandom random(7);
    for (const char* name : {"mask_a", "mask_b"}) {
        Ref<TTestPicture> mask = AddTestResource<TTestPicture>(engine, name);
        if (mask) mask->SetPicture(RandomPicture(random));
    }
}

// Functions in a row must belong together, because the change function casts to the type that the
// make function built. The sweeping sector shares ChangeCutSector with the plain one. The trailing
// true is given to kinds that the clock can change without a call to their change function.
std::vector<TSceneKind> MaskSceneKinds()
{
    return {
        {"contour", MakeContour, ChangeContour},
        {"cut_sector", MakeCutSector, ChangeCutSector},
        {"sweeping_sector", MakeSweepingSector, ChangeCutSector, true},
        {"scroll_area", MakeScrollArea, ChangeScrollArea},
        {"masked", MakeMasked, ChangeMasked},
    };
}

// The sprite is 1 to 14 pixels each way in a single colour, and half the time it then gets a
// random picture with transparent holes. Callers that want it away from 0, 0 set the anchors
// themselves.
Ref<IWidget> MakeTransformChild(TSceneRandom& random)
{
    Ref<TSceneSprite> sprite = MakeSprite("", 0, 0, SceneUniform(random, 1, 14), SceneUniform(random, 1, 14), SceneColour(random));
    if (SceneChance(random, 50)) sprite->SetPicture(RandomPicture(random));
    return sprite;
}

// Accepts only a TSceneSprite, which is what MakeTransformChild returns. The width may become 0,
// leaving an empty child for the widget around it to cope with. Moves add up to 2 either way to
// the present anchor, so over many changes the child can drift far from its start.
void ChangeTransformChild(IWidget& child, TSceneRandom& random)
{
    auto& sprite = dynamic_cast<TSceneSprite&>(child);
    switch (SceneUniform(random, 0, 3)) {
    case 0: sprite.Fill(SceneColour(random)); break;
    case 1: sprite.SetWidth(SceneUniform(random, 0, 14)); break;
    case 2: sprite.SetPicture(RandomPicture(random)); break;
    default: sprite.SetAnchorLeft(sprite.GetAnchorLeft() + SceneQuarters(random, -2, 2)); break;
    }
}

// The swinging zoom is built from XML but changed by ChangeZoom, so the type zoom_widget has to
// load as a TZoomWidget.
std::vector<TSceneKind> TransformSceneKinds()
{
    return {
        {"smooth_move", MakeSmoothMove, ChangeSmoothMove},
        {"zoom", MakeZoom, ChangeZoom},
        {"rotate", MakeRotate, ChangeRotate},
        {"timed_rotate", MakeTimedRotate, ChangeTimedRotate, true},
        {"swinging_zoom", MakeSwingingZoom, ChangeZoom, true},
    };
}

} // namespace glint::test
