/*
 * Draws the child turned and scaled inside a square cache. UpdateGeometry turns the child's size,
 * zoom, centre point and angle into a radius and an offset; the bounds and ApplyOffset are derived
 * from these, and Render places the picture to match. A change of an input must therefore be
 * followed by UpdateGeometry, as the setters do after their base call, while CatchUpWithChild
 * covers a child whose size changed before its report. The timed widget feeds SetAngle from its
 * clock.
 */
#include "widgets/transform/rotate_widget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/convert.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {

struct TTurned {
    double x;
    double y;
};

// With y growing downwards, positive degrees turn clockwise on the screen: (1, 0) by 90 becomes
// (0, 1). UpdateGeometry passes the negated angle to turn counter-clockwise.
TTurned RotatePoint(double x, double y, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return {std::cos(a) * x - std::sin(a) * y, std::sin(a) * x + std::cos(a) * y};
}

double FractionOf(double value) { return value - std::trunc(value); }

bool Unturned(double angle) { return angle == 0.0 || angle == 360.0; }

} // namespace

const TWidgetProperties& TRotateWidget::ClassProperties()
{
    using W = TRotateWidget;
    using P = TPropertyAccess<W>;
    static const TWidgetPropertyTable<W> table(
        &TZoomWidget::ClassProperties(),
        {
            {"angle", P::Get<&W::GetAngle>, P::Set<&W::SetAngle>, "angle", &W::m_angle, TSaveWhen::kAlways, 0.0},
        });
    return table;
}

void TRotateWidget::LoadFromStorage(IHierStorage* element)
{
    TZoomWidget::LoadFromStorage(element);
    UpdateGeometry();
}

void TRotateWidget::UpdateGeometry()
{
    IWidget* child = GetChildWidget();
    const int32_t w = child ? child->GetWidth() : 0;
    const int32_t h = child ? child->GetHeight() : 0;
    m_geometryWidth = w;
    m_geometryHeight = h;
    const double zoomX = GetZoomX(), zoomY = GetZoomY();
    // Half the child's diagonal at the larger zoom, so that the square holds the child at any
    // angle: 30 x 40 at zoom 1 gives 25. The products are made as doubles, as a large size squared
    // would overflow 32 bits.
    m_radius = std::sqrt(double(w) * w + double(h) * h) * std::max(std::fabs(zoomX), std::fabs(zoomY)) / 2;
    // The whole-number halves match halfW and halfH in Render. For the 30 x 40 child with centre
    // (25, 20) at zoom 1, the offset (10, 0) turns into (0, -10) at angle 90.
    const TTurned off = RotatePoint(zoomX * (GetCenterX() - w / 2), zoomY * (GetCenterY() - h / 2), -m_angle);
    m_offX = off.x;
    m_offY = off.y;
}

void TRotateWidget::CatchUpWithChild()
{
    IWidget* child = GetChildWidget();
    if (child && (child->GetWidth() != m_geometryWidth || child->GetHeight() != m_geometryHeight)) UpdateGeometry();
}

int32_t TRotateWidget::WholeRadius() const { return TruncSaturate(m_radius); }

double TRotateWidget::GetLeft()
{
    if (!GetChildWidget()) return GetAnchorLeft();
    CatchUpWithChild();
    // The radius and the offset are truncated one by one, just as in ApplyOffset, so that the
    // bounds and the drawn cache agree to the pixel.
    return static_cast<double>(int64_t{TruncSaturate(GetAnchorLeft())} - WholeRadius() - TruncSaturate(m_offX));
}

double TRotateWidget::GetTop()
{
    if (!GetChildWidget()) return GetAnchorTop();
    CatchUpWithChild();
    return static_cast<double>(int64_t{TruncSaturate(GetAnchorTop())} - WholeRadius() - TruncSaturate(m_offY));
}

int32_t TRotateWidget::GetWidth()
{
    if (!GetChildWidget()) return 0;
    CatchUpWithChild();
    return SaturatedInt32(int64_t{TruncSaturate(2 * m_radius)} + 1);
}

int32_t TRotateWidget::GetHeight() { return GetWidth(); }

void TRotateWidget::ApplyOffset(int32_t& x, int32_t& y)
{
    CatchUpWithChild();
    x = SaturatedInt32(int64_t{x} - WholeRadius() - TruncSaturate(m_offX));
    y = SaturatedInt32(int64_t{y} - WholeRadius() - TruncSaturate(m_offY));
}

void TRotateWidget::Render(ISurface& cache)
{
    IWidget* child = GetChildWidget();
    CatchUpWithChild();
    const Ref<ISurface> image = child->GetImage();
    if (!image) return;
    const int32_t halfW = child->GetWidth() / 2;
    const int32_t halfH = child->GetHeight() / 2;
    const double zoomX = GetZoomX(), zoomY = GetZoomY();
    const double fx = GetFractionX(), fy = GetFractionY();
    const int32_t r = WholeRadius();
    if (Unturned(m_angle) && zoomX == 1 && zoomY == 1 && fx == 0 && fy == 0) {
        cache.DrawShifted(image.Get(), fx - halfW + r, fy - halfH + r);
    } else if (Unturned(m_angle)) {
        // The bounds use the truncated offset, so its fraction is made up for here, together with
        // the anchor's. Dividing by the zoom turns cache pixels into child pixels: a 30 x 40 child
        // at zoom 2 has r = 50, so ox is 15 - 25 = -10 when there are no fractions.
        const double ox = (zoomX > 0 ? halfW : -halfW) - r / zoomX + (FractionOf(m_offX) - fx) / zoomX;
        const double oy = (zoomY > 0 ? halfH : -halfH) - r / zoomY + (FractionOf(m_offY) - fy) / zoomY;
        cache.DrawScaled(image.Get(), GetSmooth(), zoomX, zoomY, ox, oy);
    } else {
        // m_offX and m_offY were turned by -m_angle, so their fractions are turned back before the
        // division by the zoom.
        const TTurned f = RotatePoint(FractionOf(m_offX), FractionOf(m_offY), m_angle);
        cache.DrawTransformed(image.Get(), {r, r}, m_angle, GetSmooth(), zoomX, zoomY,
                              (halfW - r) + (f.x - fx) / zoomX, (halfH - r) + (f.y - fy) / zoomY);
    }
}

void TRotateWidget::SetAngle(double angle)
{
    if (!std::isfinite(angle) || angle == m_angle) return;
    m_angle = angle;
    SetGeometryChanged();
    RequestRepaint();
    UpdateGeometry();
}

void TRotateWidget::SetZoomX(double zoom)
{
    TZoomWidget::SetZoomX(zoom);
    UpdateGeometry();
}

void TRotateWidget::SetZoomY(double zoom)
{
    TZoomWidget::SetZoomY(zoom);
    UpdateGeometry();
}

void TRotateWidget::SetCenterX(double center)
{
    TZoomWidget::SetCenterX(center);
    UpdateGeometry();
}

void TRotateWidget::SetCenterY(double center)
{
    TZoomWidget::SetCenterY(center);
    UpdateGeometry();
}

void TRotateWidget::ChildChanged()
{
    TZoomWidget::ChildChanged();
    UpdateGeometry();
}

// --- TTimedRotateWidget -----------------------------------------------------------------------

const TWidgetProperties& TTimedRotateWidget::ClassProperties()
{
    using W = TTimedRotateWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TRotateWidget::ClassProperties(),
        {
            {"rotate", P::Get<&W::GetRotate>, P::Set<&W::SetRotate>, "rotate", &W::m_rotate, When::kAlways, false},
            {"startangle", P::Get<&W::GetStartAngle>, P::Set<&W::SetStartAngle>, "startangle", &W::m_startAngle,
             When::kAlways, 0.0},
            {"rotationtime", P::Get<&W::GetRotationTime>, P::Set<&W::SetRotationTime>, "rotationtime",
             &W::m_rotationTime, When::kAlways, 1000},
        });
    return table;
}

void TTimedRotateWidget::LoadFromStorage(IHierStorage* element)
{
    TRotateWidget::LoadFromStorage(element);
    // The start angle replaces the loaded angle. SetAngle ignores a value that is not finite, and
    // the loaded angle then stays.
    SetAngle(m_startAngle);
}

void TTimedRotateWidget::Update(int32_t dt)
{
    TRotateWidget::Update(dt);
    const int32_t t = GetCurrentTime();
    // Worked out from the clock rather than added up, so uneven time steps leave no drift: start
    // angle 90, 1000 ms per turn and clock 250 give 0. A falling angle turns clockwise.
    if (t >= 0 && m_rotate && m_rotationTime > 0)
        SetAngle(m_startAngle - static_cast<double>(t) * 360.0 / m_rotationTime);
}

} // namespace glint
