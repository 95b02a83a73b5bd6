// Sub-pixel placement: the anchors hold whole pixels and the fractions left over shift the
// child's picture by parts of a pixel, in steps of the sampling step (a quarter pixel by
// default), so that a slowly moving child glides instead of jumping pixel by pixel.
#pragma once

#include <string_view>

#include "widgets/transform/transform_widget.h"

namespace glint {

class TSmoothMoveWidget : public TTransformWidget {
public:
    static constexpr std::string_view kTypeKey = "smooth_move_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // The loaded anchors are applied again, so that they are split into pixels and fractions.
    void LoadFromStorage(IHierStorage* element) override;

    // The anchor becomes floor(v); the rest, quantized, becomes the fraction.
    void SetAnchorLeft(double left) override;
    void SetAnchorTop(double top) override;
    // The child's size plus the pixel the fraction can spill into; 0 without a child.
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    double GetFractionX() const { return m_fractionX; }
    double GetFractionY() const { return m_fractionY; }
    double GetSamplingStep() const { return m_samplingStep; }
    // Held to 0..1; 0 keeps fractions as they are.
    void SetSamplingStep(double step);

protected:
    void Render(ISurface& cache) override;

private:
    double QuantizeFraction(double fraction) const;

    double m_fractionX = 0;
    double m_fractionY = 0;
    double m_samplingStep = 0.25;
};

} // namespace glint
