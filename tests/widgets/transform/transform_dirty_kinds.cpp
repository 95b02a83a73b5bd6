#include "transform_dirty_kinds.h"

#include <string>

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

int Uniform(TSceneRandom& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
bool Chance(TSceneRandom& random, int percent) { return Uniform(random, 0, 99) < percent; }
double Quarters(TSceneRandom& random, int low, int high) { return Uniform(random, low * 4, high * 4) / 4.0; }

uint32_t RandomColour(TSceneRandom& random)
{
    const uint32_t alpha = Chance(random, 60) ? 0xFFu : static_cast<uint32_t>(Uniform(random, 0, 255));
    return alpha << 24 | static_cast<uint32_t>(Uniform(random, 0, 0xFFFFFF));
}

Ref<TSurface> RandomPicture(TSceneRandom& random)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(Uniform(random, 1, 12), Uniform(random, 1, 12));
    picture->SetHasAlpha(true);
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            picture->ScanLine(y)[x] = Chance(random, 15) ? 0u : RandomColour(random);
    return picture;
}

double RandomZoom(TSceneRandom& random)
{
    static constexpr double kZooms[] = {1, 1, 0.5, 0.75, 1.5, 2, -1, -0.5, 1.25, 0.3};
    return kZooms[Uniform(random, 0, 9)];
}

double RandomAngle(TSceneRandom& random)
{
    static constexpr double kAngles[] = {0, 360, 90, 30, -45, 180, 12.5, 270, -100};
    return kAngles[Uniform(random, 0, 8)];
}

template <class W>
Ref<W> MakeAroundChild(TSceneRandom& random)
{
    Ref<W> widget = Create<W>();
    widget->SetVisible(true);
    widget->SetTransparentLevel(static_cast<uint8_t>(Chance(random, 70) ? 255 : Uniform(random, 0, 255)));
    Ref<IWidget> child = MakeTransformChild(random);
    child->SetAnchorLeft(Quarters(random, -3, 3));
    child->SetAnchorTop(Quarters(random, -3, 3));
    widget->SetChildWidget(child);
    return widget;
}

void SetZoomParameters(TZoomWidget& widget, TSceneRandom& random)
{
    widget.SetZoomX(RandomZoom(random));
    widget.SetZoomY(Chance(random, 50) ? widget.GetZoomX() : RandomZoom(random));
    widget.SetCenterX(Quarters(random, -2, 8));
    widget.SetCenterY(Quarters(random, -2, 8));
    widget.SetSmooth(Chance(random, 50));
}

Ref<IWidget> MakeSmoothMove(TSceneRandom& random)
{
    Ref<TSmoothMoveWidget> widget = MakeAroundChild<TSmoothMoveWidget>(random);
    widget->SetSamplingStep(Chance(random, 50) ? 0.25 : Quarters(random, 0, 1));
    return widget;
}

void ChangeSmoothMove(IWidget& widget, TSceneRandom& random)
{
    auto& move = dynamic_cast<TSmoothMoveWidget&>(widget);
    if (Chance(random, 30)) move.SetSamplingStep(Quarters(random, 0, 1));
    else if (IWidget* child = move.GetChildWidget()) ChangeTransformChild(*child, random);
}

Ref<IWidget> MakeZoom(TSceneRandom& random)
{
    Ref<TZoomWidget> widget = MakeAroundChild<TZoomWidget>(random);
    SetZoomParameters(*widget, random);
    return widget;
}

void ChangeZoom(IWidget& widget, TSceneRandom& random)
{
    auto& zoom = dynamic_cast<TZoomWidget&>(widget);
    switch (Uniform(random, 0, 4)) {
    case 0: zoom.SetZoomX(RandomZoom(random)); break;
    case 1: zoom.SetZoomY(RandomZoom(random)); break;
    case 2: zoom.SetCenterX(Quarters(random, -2, 8)); break;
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
    if (Chance(random, 40)) rotate.SetAngle(Chance(random, 50) ? RandomAngle(random) : rotate.GetAngle() + 7.5);
    else ChangeZoom(widget, random);
}

Ref<IWidget> MakeTimedRotate(TSceneRandom& random)
{
    Ref<TTimedRotateWidget> widget = MakeAroundChild<TTimedRotateWidget>(random);
    SetZoomParameters(*widget, random);
    widget->SetStartAngle(RandomAngle(random));
    widget->SetRotationTime(Uniform(random, 1, 30) * 100);
    widget->SetRotate(Chance(random, 85));
    return widget;
}

void ChangeTimedRotate(IWidget& widget, TSceneRandom& random)
{
    auto& rotate = dynamic_cast<TTimedRotateWidget&>(widget);
    if (Chance(random, 20)) rotate.SetRotate(!rotate.GetRotate());
    else if (Chance(random, 20)) rotate.SetRotationTime(Uniform(random, -1, 30) * 100);
    else ChangeZoom(widget, random);
}

// A zoom that a bound function swings with the widget's clock, about a random centre.
Ref<IWidget> MakeSwingingZoom(TSceneRandom& random)
{
    const std::string xml =
        std::string(R"(<widget type="zoom_widget" visible="yes" smooth=")") + (Chance(random, 50) ? "yes" : "no") +
        R"(" centerx=")" + std::to_string(Uniform(random, 0, 6)) + R"(" centery=")" +
        std::to_string(Uniform(random, 0, 6)) +
        R"("><function_widget type="function_eval" name="swing"><paramspace><paramdefs>)"
        R"(<paramdef name="zoomx" col="0" row="0" static="yes"/><paramdef name="zoomy" col="0" row="1" static="yes"/>)"
        R"(<paramdef name="currenttime" col="1" row="0" static="yes"/></paramdefs></paramspace>)"
        R"(<expression>zoomx := 1 + 0.75 * sin(currenttime / )" +
        std::to_string(Uniform(random, 40, 400)) + R"()
zoomy := 1.25 - 0.5 * cos(currenttime / 90)</expression></function_widget></widget>)";
    Ref<TZoomWidget> widget = Query<TZoomWidget>(CreateTypedFromElement(ParseStorage(xml).Get()));
    widget->SetChildWidget(MakeTransformChild(random));
    return widget;
}

Ref<IWidget> MakeContour(TSceneRandom& random)
{
    Ref<TContourWidget> widget = MakeAroundChild<TContourWidget>(random);
    widget->SetThickness(Uniform(random, 0, 4));
    widget->SetContourColor(RandomColour(random));
    widget->SetAlphaLimit(static_cast<uint8_t>(Chance(random, 50) ? 0 : Uniform(random, 0, 255)));
    widget->SetShowContour(Chance(random, 80));
    return widget;
}

void ChangeContour(IWidget& widget, TSceneRandom& random)
{
    auto& contour = dynamic_cast<TContourWidget&>(widget);
    IWidget* child = contour.GetChildWidget();
    switch (Uniform(random, 0, 5)) {
    case 0: contour.SetThickness(Uniform(random, 0, 4)); break;
    case 1: contour.SetContourColor(RandomColour(random)); break;
    case 2: contour.SetShowContour(!contour.GetShowContour()); break;
    case 3: contour.SetAlphaLimit(static_cast<uint8_t>(Uniform(random, 0, 255))); break;
    case 4:
        if (child) child->SetVisible(!child->GetVisible());
        break;
    default:
        if (child) ChangeTransformChild(*child, random);
        break;
    }
}

double RandomSectorAngle(TSceneRandom& random) { return Uniform(random, -8, 16) * 22.5; }

Ref<IWidget> MakeCutSector(TSceneRandom& random)
{
    Ref<TCutSectorWidget> widget = MakeAroundChild<TCutSectorWidget>(random);
    widget->SetCenterX(Quarters(random, -2, 12));
    widget->SetCenterY(Quarters(random, -2, 12));
    widget->SetStartAngle(RandomSectorAngle(random));
    widget->SetEndAngle(RandomSectorAngle(random));
    return widget;
}

void ChangeCutSector(IWidget& widget, TSceneRandom& random)
{
    auto& sector = dynamic_cast<TCutSectorWidget&>(widget);
    switch (Uniform(random, 0, 3)) {
    case 0: sector.SetStartAngle(RandomSectorAngle(random)); break;
    case 1: sector.SetEndAngle(sector.GetEndAngle() + 15); break;
    case 2: sector.SetCenterX(Quarters(random, -2, 12)); break;
    default:
        if (IWidget* child = sector.GetChildWidget()) ChangeTransformChild(*child, random);
        break;
    }
}

// A sector that a bound function sweeps with the clock, as a countdown does.
Ref<IWidget> MakeSweepingSector(TSceneRandom& random)
{
    const std::string xml =
        R"(<widget type="cutsector_widget" visible="yes" centerx=")" + std::to_string(Uniform(random, 0, 10)) +
        R"(" centery=")" + std::to_string(Uniform(random, 0, 10)) +
        R"(" startangle="-90"><function_widget type="function_eval" name="sweep"><paramspace><paramdefs>)"
        R"(<paramdef name="endangle" col="0" row="0" static="yes"/>)"
        R"(<paramdef name="currenttime" col="1" row="0" static="yes"/></paramdefs></paramspace>)"
        R"(<expression>endangle := currenttime / )" +
        std::to_string(Uniform(random, 1, 6)) + R"( - 90</expression></function_widget></widget>)";
    Ref<TCutSectorWidget> widget = Query<TCutSectorWidget>(CreateTypedFromElement(ParseStorage(xml).Get()));
    widget->SetChildWidget(MakeTransformChild(random));
    return widget;
}

Ref<IWidget> MakeScrollArea(TSceneRandom& random)
{
    Ref<TScrollAreaWidget> widget = MakeAroundChild<TScrollAreaWidget>(random);
    widget->SetAreaWidth(Uniform(random, 0, 12));
    widget->SetAreaHeight(Uniform(random, 0, 12));
    widget->SetShiftLeft(Uniform(random, -2, 10));
    widget->SetShiftTop(Uniform(random, -2, 10));
    return widget;
}

void ChangeScrollArea(IWidget& widget, TSceneRandom& random)
{
    auto& area = dynamic_cast<TScrollAreaWidget&>(widget);
    switch (Uniform(random, 0, 4)) {
    case 0: area.SetShiftLeft(Uniform(random, -2, 14)); break;
    case 1: area.SetShiftTop(area.GetShiftTop() + Uniform(random, -3, 3)); break;
    case 2: area.SetAreaWidth(Uniform(random, 0, 16)); break;
    case 3: area.SetAreaHeight(Uniform(random, 0, 16)); break;
    default:
        if (IWidget* child = area.GetChildWidget()) ChangeTransformChild(*child, random);
        break;
    }
}

Ref<IWidget> MakeMasked(TSceneRandom& random)
{
    Ref<TMaskedSurfaceWidget> widget = MakeAroundChild<TMaskedSurfaceWidget>(random);
    widget->SetResourceName(Chance(random, 50) ? "mask_a" : "mask_b");
    return widget;
}

void ChangeMasked(IWidget& widget, TSceneRandom& random)
{
    auto& masked = dynamic_cast<TMaskedSurfaceWidget&>(widget);
    if (Chance(random, 30)) masked.SetResourceName(masked.GetResourceName() == "mask_a" ? "mask_b" : "mask_a");
    else if (IWidget* child = masked.GetChildWidget()) ChangeTransformChild(*child, random);
}

} // namespace

void AddSceneMasks(IEngine& engine)
{
    TSceneRandom random(7);
    for (const char* name : {"mask_a", "mask_b"}) {
        Ref<TTestPicture> mask = AddTestResource<TTestPicture>(engine, name);
        if (mask) mask->SetPicture(RandomPicture(random));
    }
}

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

Ref<IWidget> MakeTransformChild(TSceneRandom& random)
{
    Ref<TSceneSprite> sprite = MakeSprite("", 0, 0, Uniform(random, 1, 14), Uniform(random, 1, 14), RandomColour(random));
    if (Chance(random, 50)) sprite->SetPicture(RandomPicture(random));
    return sprite;
}

void ChangeTransformChild(IWidget& child, TSceneRandom& random)
{
    auto& sprite = dynamic_cast<TSceneSprite&>(child);
    switch (Uniform(random, 0, 3)) {
    case 0: sprite.Fill(RandomColour(random)); break;
    case 1: sprite.SetWidth(Uniform(random, 0, 14)); break;
    case 2: sprite.SetPicture(RandomPicture(random)); break;
    default: sprite.SetAnchorLeft(sprite.GetAnchorLeft() + Quarters(random, -2, 2)); break;
    }
}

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
