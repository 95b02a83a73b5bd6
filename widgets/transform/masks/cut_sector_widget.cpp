/*
 * Draws the child into the cache and then clears the pixels whose direction from the centre lies
 * between the start and the end angle. The cut changes no geometry: size comes straight from the
 * child, and position is shifted so that the child's anchor falls on the widget's. The setters ask
 * for a repaint only when a value changes, and stored angles are loaded through them.
 */
#include "widgets/transform/masks/cut_sector_widget.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/convert.h"
#include "engine/services/attributes.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TCutSectorWidget::ClassProperties()
{
    using W = TCutSectorWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TTransformWidget::ClassProperties(),
        {
            {"centerx", P::Get<&W::GetCenterX>, P::Set<&W::SetCenterX>, "centerx", &W::m_centerX, When::kAlways, 0.0},
            {"centery", P::Get<&W::GetCenterY>, P::Set<&W::SetCenterY>, "centery", &W::m_centerY, When::kAlways, 0.0},
            // Loaded through the setters.
            {"startangle", P::Get<&W::GetStartAngle>, P::Set<&W::SetStartAngle>, "startangle",
             TStoreFunctions<W>{&W::LoadAngle, &W::SaveAngle}},
            {"endangle", P::Get<&W::GetEndAngle>, P::Set<&W::SetEndAngle>, "endangle",
             TStoreFunctions<W>{&W::LoadAngle, &W::SaveAngle}},
        });
    return table;
}

void TCutSectorWidget::LoadAngle(TCutSectorWidget& widget, IHierStorage* element, std::string_view key)
{
    const double angle = ReadFloatAttr(element, key, 0.0);
    // One function serves both rows of the table; the key tells the angles apart.
    if (key == "startangle") widget.SetStartAngle(angle);
    else widget.SetEndAngle(angle);
}

void TCutSectorWidget::SaveAngle(TCutSectorWidget& widget, IHierStorage* element, std::string_view key)
{
    WriteFloatAttr(element, key, key == "startangle" ? widget.m_startAngle : widget.m_endAngle, true);
}

bool TCutSectorWidget::InSector(double dx, double dy, double start, double end)
{
    // In degrees from -180 to 180. As y grows downwards, 90 points straight down and angles run
    // clockwise on the screen. At the centre itself atan2 gives 0.
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    // A negative start moves the whole test up one turn. For -30 to 30 the range becomes 330 to
    // 390: a direction of -10 becomes 350 and is inside, while -100 lies before the start, becomes
    // 260 and then 620, and is outside.
    if (start < 0) {
        if (a < start) a += 360;
        start += 360;
        end += 360;
        a += 360;
    }
    if (a < 0) a += 360;
    // The start belongs to the sector and the end does not, so sectors that meet share no
    // direction and equal angles cut nothing. A sector across direction 0 needs a negative start:
    // -10 to 10 covers both sides, 350 to 370 stops at 360.
    return start <= a && a < end;
}

int32_t TCutSectorWidget::ChildOffsetX() const
{
    IWidget* child = GetChildWidget();
    // Needs a child, which the callers test for. A child anchored at 10 with its left at 4 gives
    // 6.
    return RoundHalfEven(child->GetAnchorLeft() - child->GetLeft());
}

int32_t TCutSectorWidget::ChildOffsetY() const
{
    IWidget* child = GetChildWidget();
    return RoundHalfEven(child->GetAnchorTop() - child->GetTop());
}

double TCutSectorWidget::GetLeft()
{
    if (!GetChildWidget()) return GetAnchorLeft();
    return GetAnchorLeft() - ChildOffsetX();
}

double TCutSectorWidget::GetTop()
{
    if (!GetChildWidget()) return GetAnchorTop();
    return GetAnchorTop() - ChildOffsetY();
}

int32_t TCutSectorWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    return child ? child->GetWidth() : 0;
}

int32_t TCutSectorWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    return child ? child->GetHeight() : 0;
}

void TCutSectorWidget::ApplyOffset(int32_t& x, int32_t& y)
{
    if (!GetChildWidget()) return;
    // Moves the position from the anchor to the child's left edge, in 64 bits until it is held to
    // the 32-bit range.
    x = SaturatedInt32(int64_t{x} - ChildOffsetX());
    y = SaturatedInt32(int64_t{y} - ChildOffsetY());
}

void TCutSectorWidget::Render(ISurface& cache)
{
    // A sector of no finite angle cannot be told from the rest: nothing is drawn.
    if (!std::isfinite(m_startAngle) || !std::isfinite(m_endAngle)) return;
    IWidget* child = GetChildWidget();
    const TRect b = child->GetBounds();
    child->Draw(&cache, RoundHalfEven(child->GetAnchorLeft() - b.left), RoundHalfEven(child->GetAnchorTop() - b.top));
    for (int y = 0; y < cache.GetHeight(); ++y) {
        // The centre is measured in pixels from the top left corner of the cache, not from the
        // anchor, and may have a fraction. Writing 0 clears alpha and colour together.
        uint32_t* row = cache.ScanLine(y);
        for (int x = 0; x < cache.GetWidth(); ++x)
            if (InSector(x - m_centerX, y - m_centerY, m_startAngle, m_endAngle)) row[x] = 0;
    }
}

void TCutSectorWidget::SetCenterX(double center)
{
    if (center == m_centerX) return;
    m_centerX = center;
    RequestRepaint();
}

void TCutSectorWidget::SetCenterY(double center)
{
    if (center == m_centerY) return;
    m_centerY = center;
    RequestRepaint();
}

void TCutSectorWidget::SetStartAngle(double angle)
{
    if (angle == m_startAngle) return;
    m_startAngle = angle;
    RequestRepaint();
}

void TCutSectorWidget::SetEndAngle(double angle)
{
    if (angle == m_endAngle) return;
    m_endAngle = angle;
    RequestRepaint();
}

} // namespace glint
