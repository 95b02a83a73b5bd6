/*
 * Draws the child into a padded cache and paints an outline around its opaque pixels. The geometry
 * methods grow the child's box by the thickness on each side and shift it by the same kind of
 * offset that Render places the child with, so that box and picture agree. Render keeps a separate
 * copy of the child, which DrawContour reads for its shape while it paints into the cache. Render
 * and the two offset helpers need a child.
 */
#include "widgets/transform/masks/contour_widget.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine_iface.h"
#include "engine/foundation/convert.h"
#include "engine/services/product.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {

// The pixels of a surface by row, for the contour's many reads and writes.
class TPixelRows {
public:
    // The row pointers are taken once, so the surface must outlive this object and keep its size
    // meanwhile.
    explicit TPixelRows(ISurface& surface) : m_width(surface.GetWidth()), m_height(surface.GetHeight())
    {
        m_rows.reserve(static_cast<std::size_t>(m_height));
        for (int y = 0; y < m_height; ++y) m_rows.push_back(surface.ScanLine(y));
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Unchecked: callers test Inside first or loop within the size.
    uint32_t& At(int x, int y) const { return m_rows[static_cast<std::size_t>(y)][x]; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t*> m_rows;
};

} // namespace

const TWidgetProperties& TContourWidget::ClassProperties()
{
    using W = TContourWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TTransformWidget::ClassProperties(),
        {
            {"alphalimit", P::Get<&W::GetAlphaLimit>, P::Set<&W::SetAlphaLimit>, "alphalimit", &W::m_alphaLimit,
             When::kAlways, 0},
            // Set from its text, as colours are written in data.
            {"contourcolor", [](W& w) { return TVariant(static_cast<int32_t>(w.m_contourColor)); },
             [](W& w, const TVariant& v) {
                 w.SetContourColor(static_cast<uint32_t>(
                     TextToColor(v.ToText(), static_cast<int32_t>(w.m_contourColor))));
             },
             "contourcolor", &W::m_contourColor, When::kAlways, 0},
            {"contourthickness", P::Get<&W::GetThickness>, P::Set<&W::SetThickness>, "contourthickness",
             &W::m_thickness, When::kAlways, 1},
            {"showcontour", P::Get<&W::GetShowContour>, P::Set<&W::SetShowContour>, "showcontour", &W::m_showContour,
             When::kAlways, true},
        });
    return table;
}

void TContourWidget::LoadFromStorage(IHierStorage* element)
{
    TTransformWidget::LoadFromStorage(element);
    // The table loads the field directly and not through SetThickness, so its range is applied
    // here too.
    m_thickness = std::clamp(m_thickness, 0, kMaxThickness);
}

int32_t TContourWidget::ChildOffsetX(const TRect& childBounds) const
{
    // A child anchored at 10 whose bounds start at 4 gives, with thickness 3, 6 + 3 = 9. The sum
    // is made in 64 bits and then held to the 32-bit range.
    return SaturatedInt32(
        int64_t{RoundHalfEven(GetChildWidget()->GetAnchorLeft() - childBounds.left)} + m_thickness);
}

int32_t TContourWidget::ChildOffsetY(const TRect& childBounds) const
{
    return SaturatedInt32(int64_t{RoundHalfEven(GetChildWidget()->GetAnchorTop() - childBounds.top)} + m_thickness);
}

TRect TContourWidget::GetBounds()
{
    const int32_t x = GetAnchorLeftPx();
    const int32_t y = GetAnchorTopPx();
    IWidget* child = GetChildWidget();
    if (!child) return {x, y, x, y};
    const TRect b = child->GetBounds();
    // With the own anchor at 50, an offset of 9, a child 20 wide and thickness 3, the box runs
    // from 41 to 67.
    const int32_t left = SaturatedInt32(int64_t{x} - ChildOffsetX(b));
    const int32_t top = SaturatedInt32(int64_t{y} - ChildOffsetY(b));
    return {left, top, SaturatedInt32(left + b.Width() + 2 * int64_t{m_thickness}),
            SaturatedInt32(top + b.Height() + 2 * int64_t{m_thickness})};
}

double TContourWidget::GetLeft()
{
    IWidget* child = GetChildWidget();
    if (!child) return GetAnchorLeft();
    // The shift of GetBounds, but from the child's left, and with the fraction of the own anchor
    // kept: anchor 50.5, child anchor 10, child left 4 and thickness 3 give 41.5.
    return GetAnchorLeft() - RoundHalfEven(child->GetAnchorLeft() - child->GetLeft()) - m_thickness;
}

double TContourWidget::GetTop()
{
    IWidget* child = GetChildWidget();
    if (!child) return GetAnchorTop();
    return GetAnchorTop() - RoundHalfEven(child->GetAnchorTop() - child->GetTop()) - m_thickness;
}

int32_t TContourWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    return child ? SaturatedInt32(int64_t{child->GetWidth()} + 2 * int64_t{m_thickness}) : 0;
}

int32_t TContourWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    return child ? SaturatedInt32(int64_t{child->GetHeight()} + 2 * int64_t{m_thickness}) : 0;
}

void TContourWidget::ApplyOffset(int32_t& x, int32_t& y)
{
    IWidget* child = GetChildWidget();
    if (!child) return;
    const TRect b = child->GetBounds();
    // Leads from the anchor to the corner of the cache. Render draws the child at the same offsets
    // inside it, so the two cancel out and the child's anchor lands on the widget's.
    x = SaturatedInt32(int64_t{x} - ChildOffsetX(b));
    y = SaturatedInt32(int64_t{y} - ChildOffsetY(b));
}

void TContourWidget::Render(ISurface& cache)
{
    IWidget* child = GetChildWidget();
    const TRect b = child->GetBounds();
    const int32_t x = ChildOffsetX(b);
    const int32_t y = ChildOffsetY(b);
    // The offsets include the thickness here as well, so the child keeps its place when the
    // outline is switched off.
    if (!m_showContour) {
        if (child->GetVisible()) child->Draw(&cache, x, y);
        return;
    }
    IEngine* engine = GetEngine();
    // The shape needs a surface of its own: read from the cache, outline pixels already painted
    // would count as opaque and grow outlines themselves.
    const Ref<ISurface> work = engine ? engine->CreateSurface() : nullptr;
    if (!work) return;
    work->SetHasAlpha(true);
    work->SetSize(cache.GetWidth(), cache.GetHeight());
    // Hidden, the child still gives its shape: the outline is drawn alone.
    child->Draw(work.Get(), x, y);
    const int32_t w = work->GetWidth(), h = work->GetHeight();
    // The child goes in before the outline, which then weighs its alpha against the child's faint
    // edge pixels.
    if (child->GetVisible()) cache.DrawSurface(work.Get(), {0, 0, w, h}, {0, 0, w, h}, 255, kBlendNormal);
    DrawContour(*work, cache);
}

void TContourWidget::DrawContour(ISurface& workSurface, ISurface& cacheSurface) const
{
    const TPixelRows work(workSurface);
    const TPixelRows cache(cacheSurface);
    // One pair of coordinates indexes both surfaces, so they must be of equal size.
    if (work.Width() != cache.Width() || work.Height() != cache.Height()) return;
    const int t = m_thickness;
    const uint32_t limit = m_alphaLimit;
    const double colourAlpha = static_cast<double>(m_contourColor >> 24);
    const uint32_t colourRgb = m_contourColor & 0x00FFFFFFu;
    const auto opaque = [&](int x, int y) { return (work.At(x, y) >> 24) > limit; };
    const auto plot = [&](int x, int y, double coverage) {
        // Pixels of the shape itself are never painted over.
        if (!work.Inside(x, y) || opaque(x, y)) return;
        uint32_t& pixel = cache.At(x, y);
        // The stronger alpha wins, so outlines of neighbouring pixels neither add up nor depend on
        // the order of the loops. A colour alpha of 200 at coverage 0.8 gives 160; over a pixel
        // that already has 180, 180 stays. The RGB is replaced in both cases.
        const uint32_t alpha =
            std::max(static_cast<uint32_t>(RoundHalfEven(colourAlpha * coverage)), pixel >> 24);
        pixel = alpha << 24 | colourRgb;
    };
    // Up, down, left, right.
    static constexpr int kStepX[4] = {0, 0, -1, 1};
    static constexpr int kStepY[4] = {-1, 1, 0, 0};
    // Each quadrant by its vertical and horizontal walk.
    static constexpr int kQuadrants[4][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}};

    for (int x = 0; x < work.Width(); ++x) {
        for (int y = 0; y < work.Height(); ++y) {
            if (!opaque(x, y)) continue;
            int reach[4];
            for (int d = 0; d < 4; ++d) {
                // The free distance before the next opaque pixel: with t = 3 and an opaque pixel
                // at k = 2 it is 1, beside an opaque neighbour 0. The edge of the surface does not
                // shorten it.
                reach[d] = t;
                for (int k = 1; k <= t; ++k) {
                    const int px = x + kStepX[d] * k, py = y + kStepY[d] * k;
                    if (!work.Inside(px, py)) continue;
                    if (opaque(px, py)) {
                        reach[d] = k - 1;
                        break;
                    }
                    plot(px, py, 1.0);
                }
            }
            for (const auto& quadrant : kQuadrants) {
                // Indices into the step tables: {1, 3} is down and right.
                const int vertical = quadrant[0], horizontal = quadrant[1];
                // An opaque neighbour on either axis closes the corner, so pixels deep inside a
                // shape cost four one-step walks and no square.
                if (reach[vertical] < 1 || reach[horizontal] < 1) continue;
                const int sy = kStepY[vertical], sx = kStepX[horizontal];
                // With t = 2, the offset (1, 1) gives 4 / 2, capped at 1; (1, 2) gives 4 / 5 = 0.8
                // and (2, 2) gives 4 / 8 = 0.5.
                for (int dx = 1; dx <= reach[horizontal]; ++dx)
                    for (int dy = 1; dy <= reach[vertical]; ++dy)
                        plot(x + sx * dx, y + sy * dy, std::min(double(t) * t / (dx * dx + dy * dy), 1.0));
            }
        }
    }
}

void TContourWidget::SetAlphaLimit(uint8_t limit)
{
    if (limit == m_alphaLimit) return;
    m_alphaLimit = limit;
    RequestRepaint();
}

void TContourWidget::SetContourColor(uint32_t colour)
{
    if (colour == m_contourColor) return;
    m_contourColor = colour;
    SetNeedRedraw(true);
}

void TContourWidget::SetThickness(int32_t thickness)
{
    // Held before the comparison, so that asking for 40 when the thickness is already 32 changes
    // nothing and costs no repaint.
    thickness = std::clamp(thickness, 0, kMaxThickness);
    if (thickness == m_thickness) return;
    m_thickness = thickness;
    // The bounds grow and shrink with it.
    SetGeometryChanged();
    RequestRepaint();
}

void TContourWidget::SetShowContour(bool show)
{
    if (show == m_showContour) return;
    m_showContour = show;
    RequestRepaint();
}

} // namespace glint
