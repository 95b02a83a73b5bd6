#include "visual_scenes.h"

#include "widgets/core/decorate_widget.h"
#include "widgets/visual/move_widget.h"
#include "widgets/visual/rect_widget.h"
#include "widgets/visual/replicator_widget.h"
#include "widgets/visual/surface_widget.h"

namespace glint::test {

namespace {

int Uniform(TSceneRandom& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
bool Chance(TSceneRandom& random, int percent) { return Uniform(random, 0, 99) < percent; }

uint32_t RandomColour(TSceneRandom& random)
{
    const uint32_t alpha = Chance(random, 50) ? 0xFFu : static_cast<uint32_t>(Uniform(random, 0, 255));
    return alpha << 24 | static_cast<uint32_t>(Uniform(random, 0, 0xFFFFFF));
}

Ref<ISurface> RandomPicture(TSceneRandom& random, int maxSide = 16)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(Uniform(random, 1, maxSide), Uniform(random, 1, maxSide));
    const bool alpha = Chance(random, 80);
    picture->SetHasAlpha(alpha);
    // An opaque picture holds opaque pixels, as the image loaders make them.
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            picture->ScanLine(y)[x] = RandomColour(random) | (alpha ? 0u : 0xFF000000u);
    return picture;
}

template <class W>
Ref<W> Visible()
{
    Ref<W> widget = Create<W>();
    widget->SetVisible(true);
    widget->SetTransparentLevel(255);
    return widget;
}

void RandomiseSurface(TSurfaceWidget& widget, TSceneRandom& random)
{
    widget.SetSurface(RandomPicture(random));
    if (Chance(random, 30)) widget.SetDrawMode(TSurfaceWidget::kFillColor);
    widget.SetFillColor(RandomColour(random));
}

void ChangeSurface(IWidget& widget, TSceneRandom& random)
{
    auto& surface = dynamic_cast<TSurfaceWidget&>(widget);
    switch (Uniform(random, 0, 5)) {
    case 0: surface.SetSurface(RandomPicture(random)); break;
    case 1: surface.SetShiftLeft(Uniform(random, -3, 6)); break;
    case 2: surface.SetShiftTop(Uniform(random, -3, 6)); break;
    case 3: surface.SetWidth(Uniform(random, 0, 20)); break;
    case 4: surface.SetFillColor(RandomColour(random)); break;
    default: surface.SetDrawMode(Uniform(random, 0, 2)); break;
    }
}

Ref<IWidget> MakeSurface(TSceneRandom& random)
{
    Ref<TSurfaceWidget> widget = Visible<TSurfaceWidget>();
    RandomiseSurface(*widget, random);
    return widget;
}

Ref<IWidget> MakeRect(TSceneRandom& random)
{
    Ref<TRectWidget> rect = Visible<TRectWidget>();
    rect->SetWidth(Uniform(random, 0, 24));
    rect->SetHeight(Uniform(random, 0, 24));
    rect->SetColor(RandomColour(random));
    return rect;
}

void ChangeRect(IWidget& widget, TSceneRandom& random)
{
    auto& rect = dynamic_cast<TRectWidget&>(widget);
    switch (Uniform(random, 0, 2)) {
    case 0: rect.SetColor(RandomColour(random)); break;
    case 1: rect.SetWidth(Uniform(random, 0, 24)); break;
    default: rect.SetHeight(Uniform(random, 0, 24)); break;
    }
}

// A replicator around one of the core kinds (boxes, pictures, wrapped boxes) or a rect.
Ref<IWidget> MakeReplicator(TSceneRandom& random)
{
    static const std::vector<TSceneKind> core = CoreSceneKinds();
    Ref<TReplicatorWidget> replicator = Visible<TReplicatorWidget>();
    const std::size_t kind = static_cast<std::size_t>(Uniform(random, 0, int(core.size())));
    Ref<IWidget> child = kind < core.size() ? core[kind].make(random) : MakeRect(random);
    child->SetVisible(Chance(random, 80));
    child->SetAnchorLeft(Uniform(random, -4, 4));
    replicator->SetChildWidget(child);
    replicator->SetCols(Uniform(random, 0, 4));
    replicator->SetRows(Uniform(random, 0, 3));
    return replicator;
}

void ChangeReplicator(IWidget& widget, TSceneRandom& random)
{
    static const std::vector<TSceneKind> core = CoreSceneKinds();
    auto& replicator = dynamic_cast<TReplicatorWidget&>(widget);
    IWidget* child = replicator.GetChildWidget();
    switch (Uniform(random, 0, 3)) {
    case 0: replicator.SetCols(Uniform(random, 0, 4)); break;
    case 1: replicator.SetRows(Uniform(random, 0, 3)); break;
    case 2: if (child) child->SetVisible(!child->GetVisible()); break;
    default:
        if (auto* rect = dynamic_cast<TRectWidget*>(child)) ChangeRect(*rect, random);
        else if (auto* wrapped = dynamic_cast<TBehaviourWidget*>(child)) core[2].change(*wrapped, random);
        else if (child && child->GetWidth() > 0) core[0].change(*child, random);
        break;
    }
}

template <class W>
Ref<W> RandomMotion(TSceneRandom& random)
{
    Ref<W> widget = Visible<W>();
    RandomiseSurface(*widget, random);
    widget->SetTimeToLive(Uniform(random, 20, 400));
    widget->SetCurrentTime(Chance(random, 30) ? -Uniform(random, 1, 60) : 0);
    widget->SetStartPosX(Uniform(random, -10, 90));
    widget->SetStartPosY(Uniform(random, -10, 70));
    widget->SetEndPosX(Uniform(random, -10, 90));
    widget->SetEndPosY(Uniform(random, -10, 70));
    widget->SetStartTransLevel(static_cast<uint8_t>(Uniform(random, 0, 255)));
    widget->SetEndTransLevel(static_cast<uint8_t>(Uniform(random, 0, 255)));
    return widget;
}

Ref<IWidget> MakeMove(TSceneRandom& random) { return RandomMotion<TMoveWidget>(random); }

Ref<IWidget> MakeCircular(TSceneRandom& random)
{
    Ref<TCircularMotionWidget> widget = RandomMotion<TCircularMotionWidget>(random);
    widget->SetCenter(Uniform(random, 0, 90), Uniform(random, 0, 70));
    return widget;
}

// Mirrors one of the root's first children (which may be itself, a group holding it, or gone).
Ref<IWidget> MakeLinked(TSceneRandom& random)
{
    Ref<TLinkedSurfaceWidget> widget = Visible<TLinkedSurfaceWidget>();
    widget->SetLinkedWidgetName("window:w" + std::to_string(Uniform(random, 1, 6)));
    if (Chance(random, 30)) widget->SetDrawMode(TSurfaceWidget::kFillColor);
    widget->SetFillColor(RandomColour(random));
    return widget;
}

void ChangeLinked(IWidget& widget, TSceneRandom& random)
{
    auto& linked = dynamic_cast<TLinkedSurfaceWidget&>(widget);
    if (Chance(random, 50)) linked.SetLinkedWidgetName("window:w" + std::to_string(Uniform(random, 1, 6)));
    else linked.SetDrawMode(Uniform(random, 0, 1));
}

} // namespace

std::vector<TSceneKind> SurfaceSceneKinds()
{
    return {
        {"surface", MakeSurface, ChangeSurface},
        {"rect", MakeRect, ChangeRect},
        {"replicator", MakeReplicator, ChangeReplicator},
        {"move", MakeMove, ChangeSurface},
        {"circular", MakeCircular, ChangeSurface},
        {"linked", MakeLinked, ChangeLinked},
    };
}

} // namespace glint::test
