// The cut sector widget: its child's picture with an angular sector cleared, a pie cut such as
// a countdown shows. Angles are degrees from the +x axis, growing clockwise on the screen (y
// grows downwards); the sector runs from the start angle up to the end angle.
#pragma once

#include <string_view>

#include "widgets/transform/transform_widget.h"

namespace glint {

class TCutSectorWidget : public TTransformWidget {
public:
    static constexpr std::string_view kTypeKey = "cutsector_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // Where the child's bounds lie from the anchor, as the child is placed.
    double GetLeft() override;
    double GetTop() override;
    // The child's size; 0 without a child.
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    // In the cache's pixels.
    double GetCenterX() const { return m_centerX; }
    double GetCenterY() const { return m_centerY; }
    void SetCenterX(double center);
    void SetCenterY(double center);
    double GetStartAngle() const { return m_startAngle; }
    double GetEndAngle() const { return m_endAngle; }
    // An angle that is not a finite number makes the widget draw nothing.
    void SetStartAngle(double angle);
    void SetEndAngle(double angle);

    // Whether the offset (dx, dy) from the centre lies in the sector [start, end).
    static bool InSector(double dx, double dy, double start, double end);

protected:
    void Render(ISurface& cache) override;
    void ApplyOffset(int32_t& x, int32_t& y) override;

private:
    static void LoadAngle(TCutSectorWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveAngle(TCutSectorWidget& widget, IHierStorage* element, std::string_view key);
    int32_t ChildOffsetX() const;
    int32_t ChildOffsetY() const;

    double m_centerX = 0;
    double m_centerY = 0;
    double m_startAngle = 0;
    double m_endAngle = 0;
};

} // namespace glint
