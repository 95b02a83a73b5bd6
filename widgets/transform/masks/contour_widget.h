// The contour widget: a soft outline of a colour and thickness around the child's opaque
// pixels (those whose alpha is above the alpha limit), or the outline alone while the child is
// hidden. The outline is solid within the thickness along the axes and within its circle, and
// fades as thickness² / distance² in the corners of its square.
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/transform/transform_widget.h"

namespace glint {

class TContourWidget : public TTransformWidget {
public:
    static constexpr std::string_view kTypeKey = "contour_widget";
    // Thicker outlines from data are held to this: the work per opaque pixel grows with its
    // square.
    static constexpr int32_t kMaxThickness = 32;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void LoadFromStorage(IHierStorage* element) override;

    // The child's bounds grown by the thickness on every side; an empty rectangle at the
    // rounded anchor without a child.
    TRect GetBounds() override;
    double GetLeft() override;
    double GetTop() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    uint8_t GetAlphaLimit() const { return m_alphaLimit; }
    void SetAlphaLimit(uint8_t limit);
    uint32_t GetContourColor() const { return m_contourColor; }
    // Redraws only: the cache keeps the old colour until it is rendered again.
    void SetContourColor(uint32_t colour);
    int32_t GetThickness() const { return m_thickness; }
    // Held to 0..kMaxThickness.
    void SetThickness(int32_t thickness);
    bool GetShowContour() const { return m_showContour; }
    void SetShowContour(bool show);

protected:
    void Render(ISurface& cache) override;
    void ApplyOffset(int32_t& x, int32_t& y) override;

private:
    // Where the child's bounds start within the cache: round(child anchor - bounds) + t.
    int32_t ChildOffsetX(const TRect& childBounds) const;
    int32_t ChildOffsetY(const TRect& childBounds) const;
    void DrawContour(ISurface& work, ISurface& cache) const;

    uint8_t m_alphaLimit = 0;
    uint32_t m_contourColor = 0;
    int32_t m_thickness = 1;
    bool m_showContour = true;
};

} // namespace glint
