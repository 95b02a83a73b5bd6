/*
 * Draws one child many times over in a grid. The size is the child's size times the grid, while
 * the bounds and the drawing also count what the child paints outside its size. Draw works out
 * which columns and rows can touch the surface and visits those cells alone. Since the child is
 * never drawn at its own place, its redraw requests are gathered by InvalidateRect and EndFrame
 * and turned into a redraw of the whole grid.
 */
#include "widgets/visual/replicator_widget.h"

#include <algorithm>

#include "engine/foundation/log.h"
#include "engine/surface/image_limits.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/visual/visual_store.h"

namespace glint {

namespace {

// Division in C++ truncates towards zero, which is wrong for cells left of the origin: -7 / 2
// gives -3, and this gives -4. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

struct TCellRange {
    int64_t first = 0;
    int64_t end = 0; // exclusive
};

// The cells i of [0, count) whose span [base + step * i + low, base + step * i + high) meets
// [0, limit): only those can leave a pixel on a surface of that size.
TCellRange CellsMeeting(int64_t base, int64_t step, int64_t low, int64_t high, int64_t limit, int64_t count)
{
    // The span meets when a < step * i < b.
    const int64_t a = -base - high;
    // From base + step * i + high > 0 and base + step * i + low < limit. Both bounds are strict,
    // so a copy that merely touches the edge is left out.
    const int64_t b = limit - base - low;
    TCellRange range{0, count};
    // Without a step the copies all lie on one spot, so either the whole count meets the surface
    // or none does; this also keeps 0 out of the divisions below.
    if (step == 0) {
        if (!(a < 0 && 0 < b)) range.end = 0;
        return range;
    }
    int64_t first, last;
    // The smallest i above a / step and the largest below b / step. With base -250, step 100, span
    // 0 to 100 and limit 300, a is 150 and b is 550, so cells 2 to 5 remain: cell 2 covers -50 to
    // 50, cell 5 covers 250 to 350.
    if (step > 0) {
        first = FloorDiv(a, step) + 1;
        last = CeilDiv(b, step) - 1;
    } else {
        // Dividing by a negative step turns the inequalities round, so a and b change places.
        first = FloorDiv(b, step) + 1;
        last = CeilDiv(a, step) - 1;
    }
    range.first = std::max<int64_t>(first, 0);
    range.end = std::clamp<int64_t>(last + 1, range.first, count);
    return range;
}

} // namespace

const TWidgetProperties& TReplicatorWidget::ClassProperties()
{
    using W = TReplicatorWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TDecorateWidget::ClassProperties(),
        {
            {"cols", P::Get<&W::GetCols>, P::Set<&W::SetCols>, "cols", &W::m_cols, When::kAlways, 1},
            {"rows", P::Get<&W::GetRows>, P::Set<&W::SetRows>, "rows", &W::m_rows, When::kAlways, 1},
        });
    return table;
}

bool TReplicatorWidget::AcceptGrid(int64_t cols, int64_t rows)
{
    if (WithinImageLimits(cols, rows)) return true;
    LogError(kVisualLogTag, "widget \"" + GetName() + "\": a grid of " + std::to_string(cols) + " x " +
                                std::to_string(rows) + " copies is beyond the picture limits and refused");
    return false;
}

void TReplicatorWidget::LoadFromStorage(IHierStorage* element)
{
    TDecorateWidget::LoadFromStorage(element);
    // The table stores into the members directly, past the setters and their check, so the pair is
    // checked here once both are known. If it fails, both fall back, not just the larger one.
    if (AcceptGrid(m_cols, m_rows)) return;
    m_cols = 1;
    m_rows = 1;
}

void TReplicatorWidget::SetCols(int32_t cols)
{
    // The new count is checked against the present other one. When both change, the grid in
    // between must be acceptable too, so the order of the two setters can matter.
    if (cols == m_cols || !AcceptGrid(cols, m_rows)) return;
    m_cols = cols;
    SetGeometryChanged();
}

void TReplicatorWidget::SetRows(int32_t rows)
{
    if (rows == m_rows || !AcceptGrid(m_cols, rows)) return;
    m_rows = rows;
    SetGeometryChanged();
}

int32_t TReplicatorWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    return child ? SaturatedInt32(int64_t{child->GetWidth()} * m_cols) : 0;
}

int32_t TReplicatorWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    return child ? SaturatedInt32(int64_t{child->GetHeight()} * m_rows) : 0;
}

TRect TReplicatorWidget::GetBounds()
{
    const int32_t x = GetAnchorLeftPx();
    const int32_t y = GetAnchorTopPx();
    const TRect grid = BoundsAt(x, y, GetWidth(), GetHeight());
    IWidget* child = GetChildWidget();
    if (!child || m_cols <= 0 || m_rows <= 0) return grid;
    // What one copy covers, from the point it is drawn at; a child may draw beyond its size.
    const TRect drawn = child->GetBounds();
    if (drawn.IsEmpty()) return grid;
    // Taking the child's rounded anchor off its bounds leaves the offset from the point it is
    // drawn at. A child anchored at 20 with bounds from 15 to 135 gives -5; at width 100 and 3
    // columns the copies reach from x - 5 to x + 315.
    const int64_t left = int64_t{drawn.left} - RoundHalfEven(child->GetAnchorLeft());
    const int64_t top = int64_t{drawn.top} - RoundHalfEven(child->GetAnchorTop());
    const int64_t spanX = int64_t{child->GetWidth()} * (m_cols - 1);
    const int64_t spanY = int64_t{child->GetHeight()} * (m_rows - 1);
    // The minimum and maximum with 0 keep the edges in order when a negative child size makes the
    // grid run backwards.
    const TRect copies{SaturatedInt32(x + left + std::min<int64_t>(spanX, 0)),
                       SaturatedInt32(y + top + std::min<int64_t>(spanY, 0)),
                       SaturatedInt32(x + left + drawn.Width() + std::max<int64_t>(spanX, 0)),
                       SaturatedInt32(y + top + drawn.Height() + std::max<int64_t>(spanY, 0))};
    // A child of size 0 may still draw something; its empty grid must not enter the union.
    if (grid.IsEmpty()) return copies;
    TRect both;
    BoundingRect(grid, copies, both);
    return both;
}

void TReplicatorWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    IWidget* child = GetChildWidget();
    if (!child || !surface || m_cols <= 0 || m_rows <= 0) return;
    // Holds the child for the whole loop, even if its own drawing leads to its removal.
    const Ref<IWidget> held(child);
    const int64_t width = child->GetWidth();
    const int64_t height = child->GetHeight();
    const TRect drawn = child->GetBounds();
    const int64_t left = int64_t{drawn.left} - RoundHalfEven(child->GetAnchorLeft());
    const int64_t top = int64_t{drawn.top} - RoundHalfEven(child->GetAnchorTop());
    // Copies that miss the surface draw nothing: a large grid costs only what it shows.
    const TCellRange cols = CellsMeeting(x, width, left, left + drawn.Width(), surface->GetWidth(), m_cols);
    const TCellRange rows = CellsMeeting(y, height, top, top + drawn.Height(), surface->GetHeight(), m_rows);
    // Where copies overlap, later rows cover earlier ones and later columns cover earlier columns.
    for (int64_t i = cols.first; i < cols.end; ++i)
        for (int64_t j = rows.first; j < rows.end; ++j)
            child->Draw(surface, SaturatedInt32(x + width * i), SaturatedInt32(y + height * j));
}

void TReplicatorWidget::EndFrame(bool forceOld, bool forceNew)
{
    if (IWidget* child = GetChildWidget()) {
        const Ref<IWidget> held(child);
        // A hidden child posts nothing: ask before it reports.
        const bool repaint = child->GetNeedRedraw();
        child->EndFrame(forceOld, forceNew);
        if (repaint || m_childPosted || child->GetInvalidated()) SetNeedRedraw(true);
    }
    m_childPosted = false;
    // Measured after the child's end of frame, which may have changed its size or place. The
    // change must be flagged before the base call reports.
    const TRect bounds = GetBounds();
    if (bounds != m_lastBounds) SetGeometryChanged();
    TDecorateWidget::EndFrame(forceOld, forceNew);
    m_lastBounds = bounds;
}

// Also between two ends of frame: the child's dead children post as they go.
void TReplicatorWidget::InvalidateRect(const TRect&) { m_childPosted = true; }

} // namespace glint
