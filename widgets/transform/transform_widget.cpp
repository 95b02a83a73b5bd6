/*
 * Draws the child by way of a cache surface. Draw and PointInside both go through UpdateCache,
 * which fits the cache to the bounds and has the derived class render into it when m_needToRepaint
 * is set; changes only set that flag, through RequestRepaint. EndFrame turns the child's report
 * into ChildChanged, and ScreenToClient takes points the opposite way, from the screen to the
 * child.
 */
#include "widgets/transform/transform_widget.h"

#include <string>

#include "engine/core/engine_iface.h"
#include "engine/foundation/log.h"
#include "engine/surface/image_limits.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {
constexpr std::string_view kTag = "widgets";
} // namespace

const TWidgetProperties& TTransformWidget::ClassProperties()
{
    using W = TTransformWidget;
    using P = TPropertyAccess<W>;
    static const TWidgetPropertyTable<W> table(
        &TDecorateWidget::ClassProperties(),
        {
            {"need_to_repaint", P::Get<&W::GetNeedToRepaint>, P::Set<&W::SetNeedToRepaint>},
        });
    return table;
}

void TTransformWidget::SetNeedToRepaint(bool needToRepaint)
{
    // Turning it off only cancels the pending rendering; need-redraw stays as it was.
    if (needToRepaint) RequestRepaint();
    else m_needToRepaint = false;
}

void TTransformWidget::RequestRepaint()
{
    m_needToRepaint = true;
    SetNeedRedraw(true);
}

TRect TTransformWidget::GetBounds() { return BoundsAt(GetLeft(), GetTop(), GetWidth(), GetHeight()); }

bool TTransformWidget::UpdateCache()
{
    const TRect bounds = GetBounds();
    const int64_t width = std::max<int64_t>(bounds.Width(), 0);
    const int64_t height = std::max<int64_t>(bounds.Height(), 0);
    if (!WithinImageLimits(width, height)) {
        // A transform from data that maps onto a huge area draws nothing rather than
        // allocating it; said once until the size fits again.
        if (!m_sizeRefusedLogged) {
            m_sizeRefusedLogged = true;
            LogError(kTag, "widget \"" + GetName() + "\": its transformed picture of " + std::to_string(width) +
                               " x " + std::to_string(height) + " pixels is too large to draw");
        }
        // With the cache gone, a size that fits again leads to a new one below, with a full
        // repaint.
        m_cache.Reset();
        return false;
    }
    m_sizeRefusedLogged = false;
    if (!m_cache) {
        IEngine* engine = GetEngine();
        if (!engine) return false;
        m_cache = engine->CreateSurface();
        if (!m_cache) return false;
        // Pixels the child leaves clear must stay see-through, and PointInside reads their alpha.
        m_cache->SetHasAlpha(true);
        m_needToRepaint = true;
    }
    if (m_cache->GetWidth() != width || m_cache->GetHeight() != height) {
        m_cache->SetSize(static_cast<int>(width), static_cast<int>(height));
        // The old pixels are gone with the old size.
        m_needToRepaint = true;
    }
    if (m_needToRepaint) {
        m_cache->Clear();
        if (GetChildWidget()) Render(*m_cache);
        m_needToRepaint = false;
    }
    return true;
}

void TTransformWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    // UpdateCache comes last, so no cache is made without a child; once it has returned true,
    // m_cache is set and can be used below.
    if (!surface || !GetChildWidget() || !UpdateCache()) return;
    const int32_t width = m_cache->GetWidth();
    const int32_t height = m_cache->GetHeight();
    ApplyOffset(x, y);
    surface->DrawSurface(m_cache.Get(), {0, 0, width, height},
                         {x, y, SaturatedInt32(int64_t{x} + width), SaturatedInt32(int64_t{y} + height)},
                         GetTransparentLevel(), kBlendNormal);
}

bool TTransformWidget::PointInside(TPoint point, bool ignoreVisibility)
{
    if (!TDecorateWidget::PointInside(point, ignoreVisibility) || !UpdateCache()) return false;
    int32_t ox = 0, oy = 0;
    ApplyOffset(ox, oy);
    // The point relative to the cache's corner: anchor 100, offset -25 and point 90 give 15. The
    // differences are made in 64 bits, where they cannot overflow.
    const int64_t x = int64_t{point.x} - GetAnchorLeftPx() - ox;
    const int64_t y = int64_t{point.y} - GetAnchorTopPx() - oy;
    if (x < 0 || y < 0 || x >= m_cache->GetWidth() || y >= m_cache->GetHeight()) return false;
    return (m_cache->GetPixel(static_cast<int>(x), static_cast<int>(y)) >> 24) > 0;
}

void TTransformWidget::EndFrame(bool forceOld, bool forceNew)
{
    if (IWidget* child = GetChildWidget()) {
        // The reference keeps the child alive until its report is read, even if its EndFrame makes
        // this widget let go of it.
        const Ref<IWidget> held(child);
        child->EndFrame(false, false);
        if (child->GetInvalidated()) ChildChanged();
    }
    // Comes after ChildChanged, so that the redraw asked for there is already set when this widget
    // ends its own frame.
    TDecorateWidget::EndFrame(forceOld, forceNew);
}

void TTransformWidget::ReleaseReferences()
{
    m_cache.Reset();
    TDecorateWidget::ReleaseReferences();
}

// The rectangle is not used, as the cache is rendered again as a whole.
void TTransformWidget::InvalidateRect(const TRect&) { RequestRepaint(); }

TPoint TTransformWidget::ScreenToClient(TPoint point)
{
    const TPoint local = TDecorateWidget::ScreenToClient(point);
    int32_t ox = 0, oy = 0;
    ApplyOffset(ox, oy);
    int32_t x = SaturatedInt32(int64_t{local.x} - ox);
    int32_t y = SaturatedInt32(int64_t{local.y} - oy);
    // InverseTransform expects a point of the cache, so the offset has to be taken off first.
    InverseTransform(x, y);
    return {x, y};
}

void TTransformWidget::ApplyOffset(int32_t&, int32_t&) {}

void TTransformWidget::InverseTransform(int32_t&, int32_t&) {}

void TTransformWidget::ChildChanged()
{
    SetGeometryChanged();
    RequestRepaint();
}

} // namespace glint
