/*
 * Passes the calls a widget receives on to a collection of children, before or after the base
 * class's own handling. EndFrame turns a move, appearance or disappearance of the group into
 * forced reports of its children. The visual class measures, draws and hit-tests through children
 * placed relative to its rounded anchor, or shows a picture that Invalidate takes with GetImage,
 * which calls back into GetBounds and Draw. m_caching and m_cache together choose between these
 * two paths, so Invalidate must change them in its given order.
 */
#include "widgets/core/group_widget.h"

#include <vector>

#include "engine/foundation/convert.h"
#include "engine/surface/surface.h"
#include "widgets/core/draw_area.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

// --- TGroupWidget -----------------------------------------------------------------------------

TGroupWidget::TGroupWidget() : m_children(Create<TWidgetCollection>()) {}

TGroupWidget::~TGroupWidget() { m_children->DetachAll(); }

const TWidgetProperties& TGroupWidget::ClassProperties()
{
    using W = TGroupWidget;
    static const TWidgetPropertyTable<W> table(
        &TContainerWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "widgets", TStoreFunctions<W>{&W::LoadChildren, &W::SaveChildren}},
            {{}, nullptr, nullptr, "widgetfactories", TStoreFunctions<W>{&W::LoadFactories, &W::SaveFactories}},
        });
    return table;
}

void TGroupWidget::LoadChildren(TGroupWidget& group, IHierStorage* element, std::string_view key)
{
    // The collection made by the constructor is filled in place. Without a matching child element
    // it stays as it is, and the result of the load is ignored.
    if (element && element->GetChildCount(key) > 0) (void)LoadFromChild(group.m_children.Get(), element, key, 0);
}

void TGroupWidget::SaveChildren(TGroupWidget& group, IHierStorage* element, std::string_view key)
{
    (void)SaveAsChild(group.m_children.Get(), element, key);
}

void TGroupWidget::LoadFactories(TGroupWidget& group, IHierStorage* element, std::string_view key)
{
    // Replaces the previous factories, with null when the element is absent or fails to load.
    group.m_factories = LoadOptionalChild<TWidgetFactoryCollection>(element, key);
}

void TGroupWidget::SaveFactories(TGroupWidget& group, IHierStorage* element, std::string_view key)
{
    if (group.m_factories) (void)SaveAsChild(group.m_factories.Get(), element, key);
}

void TGroupWidget::SetOwner(IWidgetOwner* owner)
{
    TContainerWidget::SetOwner(owner);
    // The children's owner is the group itself, not the group's owner, so their requests climb one
    // level at a time.
    m_children->SetOwner(this);
}

void TGroupWidget::Detach()
{
    m_children->DetachAll();
    TContainerWidget::Detach();
}

void TGroupWidget::Update(int32_t dt)
{
    TContainerWidget::Update(dt);
    UpdateChildren(dt);
}

void TGroupWidget::UpdateChildren(int32_t dt)
{
    // The local reference keeps the collection alive if a child's update lets go of the group.
    // RemoveDead comes second, so a widget that dies in this pass also leaves in it.
    const Ref<TWidgetCollection> children = m_children;
    children->UpdateWidgets(dt);
    children->RemoveDead();
}

void TGroupWidget::Restart()
{
    TContainerWidget::Restart();
    // Counting down keeps the lower indices valid when a child removes itself: if child 2 of 0..2
    // goes, 1 and 0 stay in place. The reference holds the child for the length of the call.
    for (int i = m_children->GetCount() - 1; i >= 0; --i)
        if (const Ref<IWidget> child = m_children->GetWidgetByIndex(i)) child->Restart();
}

void TGroupWidget::Resume()
{
    TContainerWidget::Resume();
    for (int i = m_children->GetCount() - 1; i >= 0; --i)
        if (const Ref<IWidget> child = m_children->GetWidgetByIndex(i)) child->Resume();
}

void TGroupWidget::Pause()
{
    TContainerWidget::Pause();
    for (int i = m_children->GetCount() - 1; i >= 0; --i)
        if (const Ref<IWidget> child = m_children->GetWidgetByIndex(i)) child->Pause();
}

void TGroupWidget::Invalidate()
{
    // Children go first, unlike in Restart, Resume and Pause, so that nested groups have renewed
    // their pictures before a derived group takes its own.
    for (int i = m_children->GetCount() - 1; i >= 0; --i)
        if (const Ref<IWidget> child = m_children->GetWidgetByIndex(i)) child->Invalidate();
    TContainerWidget::Invalidate();
}

Ref<IWidget> TGroupWidget::GetChild(const TVariant& key) { return m_children->GetWidget(key); }

void TGroupWidget::EndFrame(bool forceOld, bool forceNew)
{
    m_children->SortByZ();
    const bool visible = GetVisible();
    const bool moved = GetGeometryChanged();
    // Both flags must be worked out before the base EndFrame, which clears the geometry and redraw
    // flags and overwrites WasVisible. A visible group that moved forces old and new rectangles;
    // one just hidden forces only the old, one just shown only the new.
    const bool childForceOld = WasVisible() && (forceOld || !visible || moved);
    const bool childForceNew = visible && (forceNew || !WasVisible() || moved || GetNeedRedraw());
    m_children->EndFrame(childForceOld, childForceNew);
    TContainerWidget::EndFrame(forceOld, forceNew);
    if (m_children->GetChanged()) m_invalidated = true;
}

Ref<IWidget> TGroupWidget::CreateWidgetFromFactory(std::string_view name, IParamCollection* params)
{
    if (m_factories) {
        // A factory that is found but creates nothing does not end the search; the base class is
        // still asked.
        if (Ref<IWidgetFactory> factory = m_factories->GetFactory(TVariant(name)))
            if (Ref<IWidget> widget = factory->CreateWidget(params)) return widget;
    }
    return TContainerWidget::CreateWidgetFromFactory(name, params);
}

void TGroupWidget::ReleaseReferences()
{
    // The children first: one may hold a reference that leads back here.
    for (int i = m_children->GetCount() - 1; i >= 0; --i) {
        const Ref<IWidget> child = m_children->GetWidgetByIndex(i);
        if (auto* persist = dynamic_cast<IHierPersistObject*>(child.Get())) persist->ReleaseReferences();
    }
    m_children->Clear();
    m_factories.Reset();
    TContainerWidget::ReleaseReferences();
}

// --- TVisualGroupWidget -------------------------------------------------------------------------

TVisualGroupWidget::TVisualGroupWidget() = default;
TVisualGroupWidget::~TVisualGroupWidget() = default;

const TWidgetProperties& TVisualGroupWidget::ClassProperties()
{
    using W = TVisualGroupWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // Loading writes m_caching directly, without SetCaching, so a loaded caching group has no
    // picture until Invalidate runs. "cachesurface" can only be read and is not stored.
    static const TWidgetPropertyTable<W> table(
        &TGroupWidget::ClassProperties(),
        {
            {"caching", P::Get<&W::GetCaching>, P::Set<&W::SetCaching>, "caching", &W::m_caching, When::kNotDefault,
             false},
            {"cachesurface", [](W& w) { return TVariant(w.m_cache); }},
            {{}, nullptr, nullptr, "returnselfbypos", &W::m_returnSelfByPos, When::kNotDefault, false},
        });
    return table;
}

void TVisualGroupWidget::SetCaching(bool caching)
{
    m_caching = caching;
    Invalidate();
}

TRect TVisualGroupWidget::GetBounds()
{
    const int32_t ax = GetAnchorLeftPx();
    const int32_t ay = GetAnchorTopPx();
    TRect bounds{ax, ay, ax, ay};
    // The first visible child replaces the anchor rectangle instead of joining it, so the anchor
    // does not stretch the union. With the anchor at (10, 20), children {0, 0, 30, 10} and {40, 5,
    // 60, 25} give {10, 20, 70, 45}.
    bool first = true;
    for (IWidget* child : GetChildren()->Widgets()) {
        if (!child->GetVisible()) continue;
        const TRect shifted = ShiftRect(child->GetBounds(), ax, ay);
        if (first) bounds = shifted;
        else BoundingRect(bounds, shifted, bounds);
        first = false;
    }
    if (m_caching && m_cache)
        return BoundsAt(bounds.left, bounds.top, m_cache->GetWidth(), m_cache->GetHeight());
    return bounds;
}

void TVisualGroupWidget::EndFrame(bool forceOld, bool forceNew)
{
    // Children report what they draw themselves, not a cached picture: the group reports the
    // picture's rectangle as it was last drawn and as it is drawn now.
    const bool cached = m_caching && m_cache;
    // Must precede the base call, which reads the flag. If a child of a cached 100 by 50 group at
    // (0, 0) moves to -5, the bounds become {-5, 0, 95, 50} and both places are posted.
    // m_reportedCached covers the frame in which caching ends.
    if ((cached || m_reportedCached) && GetBounds() != m_reportedBounds) SetGeometryChanged();
    TGroupWidget::EndFrame(forceOld, forceNew);
    m_reportedBounds = GetBounds();
    m_reportedCached = cached;
}

// The base class builds GetBounds from GetWidth and GetHeight; here these four derive from
// GetBounds, which therefore must not call them. Each call walks the children again.
double TVisualGroupWidget::GetLeft() { return GetBounds().left; }
double TVisualGroupWidget::GetTop() { return GetBounds().top; }
int32_t TVisualGroupWidget::GetWidth() { return SaturatedInt32(GetBounds().Width()); }
int32_t TVisualGroupWidget::GetHeight() { return SaturatedInt32(GetBounds().Height()); }

void TVisualGroupWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface) return;
    // Where the children's coordinates have their origin on the surface: the anchor.
    const int64_t dx = int64_t{x} - GetAnchorLeftPx();
    const int64_t dy = int64_t{y} - GetAnchorTopPx();
    if (m_caching) {
        // Without a picture a caching group draws nothing; it does not fall back to its children.
        if (!m_cache) return;
        // The picture's corner is the bounds' corner, as the snapshot took it.
        const TRect bounds = GetBounds();
        const int32_t w = m_cache->GetWidth();
        const int32_t h = m_cache->GetHeight();
        // With x 50, anchor 10 and bounds.left 7, dx is 40 and the picture starts at 47, three
        // pixels left of the anchor.
        const int32_t left = SaturatedInt32(dx + bounds.left);
        const int32_t top = SaturatedInt32(dy + bounds.top);
        surface->DrawSurface(m_cache.Get(), {0, 0, w, h},
                             {left, top, SaturatedInt32(int64_t{left} + w), SaturatedInt32(int64_t{top} + h)},
                             GetTransparentLevel(), kBlendNormal);
        return;
    }
    // The visible children with their bounds on the surface, taken once: their union narrows
    // the draw area before each child is tested against it.
    struct TPlaced {
        // A plain pointer holds no reference, so no child may be destroyed while the group draws.
        IWidget* child;
        TRect rect;
    };
    std::vector<TPlaced> placed;
    placed.reserve(GetChildren()->Widgets().size());
    TRect all{};
    for (IWidget* child : GetChildren()->Widgets()) {
        if (!child->GetVisible()) continue;
        // Child bounds are relative to the group's anchor, which lands at (x, y), so the shift is
        // x and y, not dx and dy.
        const TRect rect = ShiftRect(child->GetBounds(), x, y);
        if (placed.empty()) all = rect;
        else BoundingRect(all, rect, all);
        placed.push_back({child, rect});
    }
    if (placed.empty()) return;
    const TDrawArea area(surface, all);
    if (area.IsEmpty()) return;
    for (const TPlaced& p : placed) {
        if (!area.Meets(p.rect)) continue;
        // Uses the same half-to-even rounding as the child's own bounds: at x 100, an anchor of
        // 2.5 draws at 102 and 3.5 at 104.
        p.child->Draw(surface, SaturatedInt32(int64_t{x} + RoundHalfEven(p.child->GetAnchorLeft())),
                      SaturatedInt32(int64_t{y} + RoundHalfEven(p.child->GetAnchorTop())));
    }
}

void TVisualGroupWidget::Invalidate()
{
    TGroupWidget::Invalidate();
    m_cache.Reset();
    if (!m_caching) return;
    // Caching is off during the snapshot so that GetBounds and Draw use the children; otherwise
    // Draw would find no picture and return. If GetImage yields nothing, caching stays on with an
    // empty m_cache.
    m_caching = false;
    m_cache = GetImage();
    m_caching = true;
}

Ref<IWidget> TVisualGroupWidget::WidgetAt(TPoint point)
{
    if (!GetVisible() || !GetMouseStop()) return nullptr;
    const TPoint local = ShiftPoint(point, -int64_t{GetAnchorLeftPx()}, -int64_t{GetAnchorTopPx()});
    TWidgetCollection& children = *GetChildren();
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        // A child's WidgetAt may shrink the collection, so the index is checked again before At.
        if (i >= children.GetCount()) continue;
        if (Ref<IWidget> found = Ref<IWidget>(children.At(i))->WidgetAt(local)) return found;
    }
    // Reached when no child claimed the point, for example because the child under it has no mouse
    // stop. Gaps between children still do not count as the group.
    if (m_returnSelfByPos && PointInside(point, false)) return Ref<IWidget>(static_cast<IWidget*>(this));
    return nullptr;
}

bool TVisualGroupWidget::PointInside(TPoint point, bool ignoreVisibility)
{
    // The flag is passed down, so with it set hidden children count as well. The mouse stop plays
    // no part here.
    if (!GetVisible() && !ignoreVisibility) return false;
    const TPoint local = ShiftPoint(point, -int64_t{GetAnchorLeftPx()}, -int64_t{GetAnchorTopPx()});
    TWidgetCollection& children = *GetChildren();
    for (int i = children.GetCount() - 1; i >= 0; --i)
        if (children.At(i)->PointInside(local, ignoreVisibility)) return true;
    return false;
}

} // namespace glint
