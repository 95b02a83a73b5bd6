/*
 * Holds one child and passes ownership, time, pausing, hit tests and release on to it;
 * TBehaviourWidget also takes its size and picture from the child. A loaded child is linked at
 * once only if this widget already has an owner, otherwise SetOwner links it later. State changes
 * such as Update and Pause hold a local reference during the call, so the child stays alive even
 * if the call replaces it. At the end of a frame a child's change becomes a change of its wrapper.
 */
#include "widgets/core/decorate_widget.h"

#include <utility>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/services/attributes.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {
constexpr std::string_view kTag = "widgets";
} // namespace

TDecorateWidget::~TDecorateWidget()
{
    if (m_child) m_child->Detach();
}

const TWidgetProperties& TDecorateWidget::ClassProperties()
{
    using W = TDecorateWidget;
    static const TWidgetPropertyTable<W> table(
        &TContainerWidget::ClassProperties(),
        {
            {"widget", [](W& w) { return TVariant(Ref<IWidget>(w.m_child)); },
             [](W& w, const TVariant& v) {
                 // A value that holds no widget is ignored, so writing the property can replace
                 // the child but not remove it.
                 if (Ref<IWidget> child = v.ObjectAs<IWidget>()) w.SetChildWidget(std::move(child));
             },
             "widgets", TStoreFunctions<W>{&W::LoadChild, &W::SaveChild}},
        });
    return table;
}

void TDecorateWidget::LoadChild(TDecorateWidget& widget, IHierStorage* element, std::string_view key)
{
    // Only the first "widget" of the first element under the key is read. An absent or empty
    // element leaves the current child in place.
    if (!element || element->GetChildCount(key) == 0) return;
    Ref<IHierStorage> widgets = element->GetChild(key, 0);
    if (!widgets || widgets->GetChildCount("widget") == 0) return;
    Ref<TAbstractObject> created = CreateTypedFromChild(widgets.Get(), "widget", 0);
    Ref<IWidget> child = Query<IWidget>(created);
    if (!child) {
        Ref<IHierStorage> first = widgets->GetChild("widget", 0);
        LogError(kTag, "widget \"" + widget.GetName() + "\": its child's type \"" + ReadTextAttr(first.Get(), "type", "") +
                           "\" is not a widget kind");
        return;
    }
    // Given its owner with this widget's: a loaded tree is attached as a whole.
    if (widget.m_child) widget.m_child->Detach();
    widget.m_child = child;
    if (widget.GetOwner()) child->SetOwner(&widget);
}

void TDecorateWidget::SaveChild(TDecorateWidget& widget, IHierStorage* element, std::string_view key)
{
    if (!widget.m_child || !element) return;
    Ref<IHierStorage> widgets = element->AddChild(key);
    if (widgets) (void)SaveAsChild(widget.m_child.Get(), widgets.Get(), "widget");
}

void TDecorateWidget::SetChildWidget(Ref<IWidget> child)
{
    if (child == m_child) return;
    // Climbs from this widget through its owners and ends at the first owner that is not a widget,
    // where the cast gives null. A null child matches nothing here and goes on to clear the slot.
    for (IWidget* up = this; up;) {
        if (up == child.Get()) {
            LogError(kTag, "widget \"" + GetName() + "\": \"" + child->GetName() +
                               "\" is refused as its child: it is the widget itself or one of its owners");
            return;
        }
        up = dynamic_cast<IWidget*>(up->GetOwner());
    }
    if (m_child) m_child->Detach();
    m_child = std::move(child);
    if (!m_child) return;
    if (m_child->GetOwner()) m_child->Detach();
    m_child->SetOwner(this);
}

void TDecorateWidget::SetOwner(IWidgetOwner* owner)
{
    // This widget is linked first, so a child that asks for the engine or window during its own
    // SetOwner already reaches them through it.
    TContainerWidget::SetOwner(owner);
    if (const Ref<IWidget> child = m_child) child->SetOwner(this);
}

void TDecorateWidget::Detach()
{
    // The reverse of SetOwner: the child lets go while this widget's own link upwards still works.
    if (const Ref<IWidget> child = m_child) child->Detach();
    TContainerWidget::Detach();
}

void TDecorateWidget::Update(int32_t dt)
{
    TContainerWidget::Update(dt);
    if (const Ref<IWidget> child = m_child; child && !child->GetPaused()) child->Advance(dt);
}

void TDecorateWidget::Invalidate()
{
    if (const Ref<IWidget> child = m_child) child->Invalidate();
    TContainerWidget::Invalidate();
}

void TDecorateWidget::Restart()
{
    TContainerWidget::Restart();
    if (const Ref<IWidget> child = m_child) child->Restart();
}

void TDecorateWidget::Resume()
{
    TContainerWidget::Resume();
    if (const Ref<IWidget> child = m_child) child->Resume();
}

void TDecorateWidget::Pause()
{
    TContainerWidget::Pause();
    if (const Ref<IWidget> child = m_child) child->Pause();
}

Ref<IWidget> TDecorateWidget::GetChild(const TVariant&) { return m_child; }

Ref<IWidget> TDecorateWidget::WidgetAt(TPoint point)
{
    // These tests also gate the child: where the wrapper is hidden, has no mouse stop or misses
    // the point, the child is never asked.
    if (!GetVisible() || !GetMouseStop() || !PointInside(point, false)) return nullptr;
    if (m_child) {
        // The child is asked in coordinates relative to this anchor: point (50, 40) with anchor
        // (20, 10) becomes (30, 30).
        const TPoint local = ShiftPoint(point, -int64_t{GetAnchorLeftPx()}, -int64_t{GetAnchorTopPx()});
        if (Ref<IWidget> found = m_child->WidgetAt(local)) return found;
    }
    return Ref<IWidget>(static_cast<IWidget*>(this));
}

void TDecorateWidget::ReleaseReferences()
{
    // The member is emptied before the calls, so code that they reach finds no child here, while
    // the local reference keeps the object alive to the end of the block.
    if (const Ref<IWidget> child = std::exchange(m_child, nullptr)) {
        child->Detach();
        if (auto* persist = dynamic_cast<IHierPersistObject*>(child.Get())) persist->ReleaseReferences();
    }
    TContainerWidget::ReleaseReferences();
}

// --- TBehaviourWidget -------------------------------------------------------------------------

double TBehaviourWidget::GetLeft()
{
    IWidget* child = GetChildWidget();
    return GetAnchorLeft() + (child ? child->GetLeft() : 0.0);
}

double TBehaviourWidget::GetTop()
{
    IWidget* child = GetChildWidget();
    return GetAnchorTop() + (child ? child->GetTop() : 0.0);
}

int32_t TBehaviourWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    return child ? child->GetWidth() : 0;
}

int32_t TBehaviourWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    return child ? child->GetHeight() : 0;
}

TRect TBehaviourWidget::GetBounds()
{
    const int32_t x = GetAnchorLeftPx();
    const int32_t y = GetAnchorTopPx();
    IWidget* child = GetChildWidget();
    if (!child) return {x, y, x, y};
    // Each anchor is rounded on its own, as in drawing: 10.4 and 20.4 give 10 + 20 = 30, where
    // their sum 30.8 would round to 31.
    return ShiftRect(child->GetBounds(), x, y);
}

void TBehaviourWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    IWidget* child = GetChildWidget();
    if (!child) return;
    // A half goes to the even neighbour, so x 100 with a child anchor of 2.5 draws at 102, and
    // with 3.5 at 104. The 64-bit sum is clamped to int32 instead of wrapping.
    child->Draw(surface, SaturatedInt32(int64_t{x} + RoundHalfEven(child->GetAnchorLeft())),
                SaturatedInt32(int64_t{y} + RoundHalfEven(child->GetAnchorTop())));
}

void TBehaviourWidget::EndFrame(bool forceOld, bool forceNew)
{
    if (IWidget* child = GetChildWidget()) {
        const Ref<IWidget> held(child);
        child->EndFrame(forceOld, forceNew);
        // Read after the child's EndFrame and before the inherited one, which posts this widget's
        // rectangles and so has to find both marks set.
        if (child->GetInvalidated()) {
            SetNeedRedraw(true);
            SetGeometryChanged();
        }
    }
    TContainerWidget::EndFrame(forceOld, forceNew);
}

} // namespace glint
