// Rotation about the centre point, then scaling. The bounds are the square that holds the
// child's bounding circle, placed so that the centre point lands on the anchor. The timed
// rotate widget turns by 360 degrees per rotation time, clockwise on the screen.
#pragma once

#include <string_view>

#include "widgets/transform/zoom_widget.h"

namespace glint {

class TRotateWidget : public TZoomWidget {
public:
    static constexpr std::string_view kTypeKey = "rotate_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void LoadFromStorage(IHierStorage* element) override;

    double GetLeft() override;
    double GetTop() override;
    // trunc(2 * radius) + 1 both ways; 0 without a child.
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    // Degrees, counter-clockwise on the screen; not wrapped. Not-a-number and infinite angles
    // are ignored.
    double GetAngle() const { return m_angle; }
    void SetAngle(double angle);
    double GetRadius() const { return m_radius; }
    double GetOffsetX() const { return m_offX; }
    double GetOffsetY() const { return m_offY; }

    void SetZoomX(double zoom) override;
    void SetZoomY(double zoom) override;
    void SetCenterX(double center) override;
    void SetCenterY(double center) override;

protected:
    void Render(ISurface& cache) override;
    void ApplyOffset(int32_t& x, int32_t& y) override;
    void ChildChanged() override;

    // The radius and the rotated offset of the centre point from the child's middle.
    void UpdateGeometry();

private:
    // UpdateGeometry when the child's size is not the one the geometry was made for: a
    // snapshot taken before the child's report then already has the new square.
    void CatchUpWithChild();
    int32_t WholeRadius() const;

    int32_t m_geometryWidth = 0;
    int32_t m_geometryHeight = 0;
    double m_angle = 0;
    double m_radius = 0;
    double m_offX = 0;
    double m_offY = 0;
};

class TTimedRotateWidget : public TRotateWidget {
public:
    static constexpr std::string_view kTypeKey = "rotate_widget_timed";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // The angle starts at the start angle.
    void LoadFromStorage(IHierStorage* element) override;
    // With rotate on, from clock 0: angle = start angle - clock * 360 / rotation time. A
    // rotation time of 0 or less turns nothing.
    void Update(int32_t dt) override;

    bool GetRotate() const { return m_rotate; }
    void SetRotate(bool rotate) { m_rotate = rotate; }
    double GetStartAngle() const { return m_startAngle; }
    void SetStartAngle(double angle) { m_startAngle = angle; }
    int32_t GetRotationTime() const { return m_rotationTime; }
    void SetRotationTime(int32_t time) { m_rotationTime = time; }

private:
    double m_startAngle = 0;
    int32_t m_rotationTime = 1000; // ms per turn
    bool m_rotate = false;
};

} // namespace glint
