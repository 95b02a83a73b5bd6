/*
 * Splits each anchor into a whole pixel, handed to the base class, and a quantized fraction, by
 * which Render shifts the child's picture in the cache. The anchor setters do the split, so
 * loading passes the stored anchors through them once more.
 */
#include "widgets/transform/smooth_move_widget.h"

#include <algorithm>
#include <cmath>

#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TSmoothMoveWidget::ClassProperties()
{
    using W = TSmoothMoveWidget;
    using P = TPropertyAccess<W>;
    static const TWidgetPropertyTable<W> table(
        &TTransformWidget::ClassProperties(),
        {
            {"sampling_step", P::Get<&W::GetSamplingStep>, P::Set<&W::SetSamplingStep>, "sampling_step",
             &W::m_samplingStep, TSaveWhen::kAlways, 0.25},
        });
    return table;
}

void TSmoothMoveWidget::LoadFromStorage(IHierStorage* element)
{
    TTransformWidget::LoadFromStorage(element);
    SetAnchorLeft(GetAnchorLeft());
    SetAnchorTop(GetAnchorTop());
}

double TSmoothMoveWidget::QuantizeFraction(double fraction) const
{
    if (m_samplingStep == 0) return fraction;
    // Cuts down to a whole number of steps: 0.6 at step 0.25 is 2.4 steps and becomes 0.5.
    return std::trunc(fraction / m_samplingStep) * m_samplingStep;
}

void TSmoothMoveWidget::SetAnchorLeft(double left)
{
    // floor keeps the fraction from going negative for anchors below 0, so the picture shifts only
    // right: -1.25 splits into -2 and 0.75.
    const double whole = std::floor(left);
    TTransformWidget::SetAnchorLeft(whole);
    // Infinite or not-a-number anchors keep no fraction.
    const double fraction = std::isfinite(left) ? QuantizeFraction(left - whole) : 0.0;
    // From 10.25 to 10.5 the whole pixel stays 10, so the fraction has to ask for the repaint
    // itself.
    if (fraction != m_fractionX) {
        m_fractionX = fraction;
        SetGeometryChanged();
        RequestRepaint();
    }
}

void TSmoothMoveWidget::SetAnchorTop(double top)
{
    const double whole = std::floor(top);
    TTransformWidget::SetAnchorTop(whole);
    const double fraction = std::isfinite(top) ? QuantizeFraction(top - whole) : 0.0;
    if (fraction != m_fractionY) {
        m_fractionY = fraction;
        SetGeometryChanged();
        RequestRepaint();
    }
}

void TSmoothMoveWidget::SetSamplingStep(double step)
{
    // A step that is not a number fails the test and becomes 0 as well.
    m_samplingStep = step > 0 ? std::min(step, 1.0) : 0.0;
}

int32_t TSmoothMoveWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    return child ? SaturatedInt32(int64_t{child->GetWidth()} + 1) : 0;
}

int32_t TSmoothMoveWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    return child ? SaturatedInt32(int64_t{child->GetHeight()} + 1) : 0;
}

void TSmoothMoveWidget::Render(ISurface& cache)
{
    const Ref<ISurface> image = GetChildWidget()->GetImage();
    if (image) cache.DrawShifted(image.Get(), m_fractionX, m_fractionY);
}

} // namespace glint
