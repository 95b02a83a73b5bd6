/*
 * Shows a child widget enlarged, shrunk or mirrored about a centre point. Zooms enter through
 * LimitZoom and centres through CenterValue, from the loaders and the setters alike, so later code
 * can divide by a zoom without checking it again. The position getters and ApplyOffset move the
 * corner back by the whole pixels of the scaled centre, and Render makes up the fraction they
 * drop, so these have to change together. InverseTransform takes a point the other way, into the
 * child's pixels.
 */
#include "widgets/transform/zoom_widget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/foundation/convert.h"
#include "engine/services/attributes.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {

// The value as a single-precision number, held to its finite range.
double Single(double value)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) return value;
    // Clamped first because converting a double beyond the float range is undefined: 1e300 becomes
    // the largest float.
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

// A centre from data or a setter: single precision; nothing when it is not a finite number.
std::optional<double> CenterValue(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    return Single(value);
}

// Keeps the sign: 7.5 gives 0.5 and -7.5 gives -0.5.
double FractionOf(double value) { return value - std::trunc(value); }

} // namespace

const TWidgetProperties& TZoomWidget::ClassProperties()
{
    using W = TZoomWidget;
    using P = TPropertyAccess<W>;
    // The "zoomx" and "zoomy" rows name no storage, as the "zoom" row loads and saves both axes.
    static const TWidgetPropertyTable<W> table(
        &TSmoothMoveWidget::ClassProperties(),
        {
            {"smooth", P::Get<&W::GetSmooth>, P::Set<&W::SetSmooth>, "smooth", &W::m_smooth, TSaveWhen::kAlways,
             false},
            // "zoom" reads the horizontal zoom and sets both; in XML it stands for both when they
            // are equal.
            {"zoom", P::Get<&W::GetZoomX>, P::Set<&W::SetZoom>, "zoom", TStoreFunctions<W>{&W::LoadZoom, &W::SaveZoom}},
            {"zoomx", P::Get<&W::GetZoomX>, P::Set<&W::SetZoomX>},
            {"zoomy", P::Get<&W::GetZoomY>, P::Set<&W::SetZoomY>},
            {"centerx", P::Get<&W::GetCenterX>, P::Set<&W::SetCenterX>, "centerx",
             TStoreFunctions<W>{&W::LoadCenter, &W::SaveCenter}},
            {"centery", P::Get<&W::GetCenterY>, P::Set<&W::SetCenterY>, "centery",
             TStoreFunctions<W>{&W::LoadCenter, &W::SaveCenter}},
        });
    return table;
}

double TZoomWidget::LimitZoom(double zoom)
{
    // The sign is lost here: -0.005 becomes +0.01, while -2 stays -2. Rounding then gives a value
    // just under 0.01, which takes this branch again when fed back and comes out the same.
    if (std::isnan(zoom) || std::fabs(zoom) <= kMinZoom) zoom = kMinZoom;
    return Single(zoom);
}

void TZoomWidget::LoadZoom(TZoomWidget& widget, IHierStorage* element, std::string_view key)
{
    // Through the zoom rule: a zoom of 0 in the data would divide by zero.
    const double zoom = ReadFloatAttr(element, key, 1.0);
    // The common zoom is the fallback for each axis: "zoom" 2 with "zoomy" 3 loads as 2 and 3.
    widget.m_zoomX = LimitZoom(ReadFloatAttr(element, "zoomx", zoom));
    widget.m_zoomY = LimitZoom(ReadFloatAttr(element, "zoomy", zoom));
}

void TZoomWidget::SaveZoom(TZoomWidget& widget, IHierStorage* element, std::string_view key)
{
    // Exact comparison is enough, since both values were rounded to single precision by the same
    // rule.
    const bool same = widget.m_zoomX == widget.m_zoomY;
    WriteFloatAttr(element, key, widget.m_zoomX, same);
    WriteFloatAttr(element, "zoomx", widget.m_zoomX, !same);
    WriteFloatAttr(element, "zoomy", widget.m_zoomY, !same);
}

void TZoomWidget::LoadCenter(TZoomWidget& widget, IHierStorage* element, std::string_view key)
{
    double& center = key == "centerx" ? widget.m_centerX : widget.m_centerY;
    center = CenterValue(ReadFloatAttr(element, key, 0.0)).value_or(0.0);
}

void TZoomWidget::SaveCenter(TZoomWidget& widget, IHierStorage* element, std::string_view key)
{
    WriteFloatAttr(element, key, key == "centerx" ? widget.m_centerX : widget.m_centerY, true);
}

int32_t TZoomWidget::ScaledCenterX() const { return TruncSaturate(std::fabs(m_zoomX) * m_centerX); }
int32_t TZoomWidget::ScaledCenterY() const { return TruncSaturate(std::fabs(m_zoomY) * m_centerY); }

double TZoomWidget::GetLeft()
{
    if (!GetChildWidget()) return GetAnchorLeft();
    // With the anchor at 10.7, zoom 1.5 and centre 5, this is 10 - 7 = 3. The subtraction is in 64
    // bits because both sides may already be saturated.
    return static_cast<double>(int64_t{TruncSaturate(GetAnchorLeft())} - ScaledCenterX());
}

double TZoomWidget::GetTop()
{
    if (!GetChildWidget()) return GetAnchorTop();
    return static_cast<double>(int64_t{TruncSaturate(GetAnchorTop())} - ScaledCenterY());
}

int32_t TZoomWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    if (!child) return 0;
    // The extra pixel is added even to a whole product: a child 10 wide gives 21 at zoom 2 and 13
    // at zoom 1.25. Adding it in 64 bits keeps a saturated width from wrapping.
    return SaturatedInt32(int64_t{TruncSaturate(child->GetWidth() * std::fabs(m_zoomX))} + 1);
}

int32_t TZoomWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    if (!child) return 0;
    return SaturatedInt32(int64_t{TruncSaturate(child->GetHeight() * std::fabs(m_zoomY))} + 1);
}

void TZoomWidget::ApplyOffset(int32_t& x, int32_t& y)
{
    x = SaturatedInt32(int64_t{x} - ScaledCenterX());
    y = SaturatedInt32(int64_t{y} - ScaledCenterY());
}

void TZoomWidget::InverseTransform(int32_t& x, int32_t& y)
{
    // Ties go to the even pixel: at zoom 2, 5 becomes 2 and 7 becomes 4.
    x = RoundHalfEven(x / m_zoomX);
    y = RoundHalfEven(y / m_zoomY);
    if (IWidget* child = GetChildWidget()) {
        const TRect bounds = child->GetBounds();
        // The child's anchor need not be its corner: an anchor 5 pixels right of the left bound
        // takes 5 off x.
        x = SaturatedInt32(int64_t{x} - RoundHalfEven(child->GetAnchorLeft() - bounds.left));
        y = SaturatedInt32(int64_t{y} - RoundHalfEven(child->GetAnchorTop() - bounds.top));
    }
}

void TZoomWidget::Render(ISurface& cache)
{
    if (m_zoomX == 1 && m_zoomY == 1) {
        TSmoothMoveWidget::Render(cache);
        return;
    }
    const Ref<ISurface> image = GetChildWidget()->GetImage();
    if (!image) return;
    // Dividing by the zoom turns a distance in scaled pixels into the child's own. At zoom 1.5 and
    // centre 5 the scaled centre is 7.5, so 0.5 / 1.5 is passed, less the widget's own fraction.
    cache.DrawScaled(image.Get(), m_smooth, m_zoomX, m_zoomY,
                     (FractionOf(std::fabs(m_zoomX) * m_centerX) - GetFractionX()) / m_zoomX,
                     (FractionOf(std::fabs(m_zoomY) * m_centerY) - GetFractionY()) / m_zoomY);
}

void TZoomWidget::SetZoomX(double zoom)
{
    // Limited before the comparison, so 0 and then 0.005 count as the same zoom and cause no
    // second redraw.
    zoom = LimitZoom(zoom);
    if (zoom == m_zoomX) return;
    m_zoomX = zoom;
    SetGeometryChanged();
    DropCache();
    RequestRepaint();
}

void TZoomWidget::SetZoomY(double zoom)
{
    zoom = LimitZoom(zoom);
    if (zoom == m_zoomY) return;
    m_zoomY = zoom;
    SetGeometryChanged();
    DropCache();
    RequestRepaint();
}

void TZoomWidget::SetZoom(double zoom)
{
    SetZoomX(zoom);
    SetZoomY(zoom);
}

void TZoomWidget::SetCenterX(double center)
{
    // Rounded before the comparison: a raw 0.1 would differ from its stored single-precision form
    // each time.
    const std::optional<double> value = CenterValue(center);
    if (!value || *value == m_centerX) return;
    m_centerX = *value;
    // The cache stays, as the centre moves the picture without changing its size.
    SetGeometryChanged();
    // The centre's fraction places the scaled picture within its pixels.
    RequestRepaint();
}

void TZoomWidget::SetCenterY(double center)
{
    const std::optional<double> value = CenterValue(center);
    if (!value || *value == m_centerY) return;
    m_centerY = *value;
    SetGeometryChanged();
    RequestRepaint();
}

void TZoomWidget::SetSmooth(bool smooth)
{
    if (smooth == m_smooth) return;
    m_smooth = smooth;
    RequestRepaint();
}

} // namespace glint
