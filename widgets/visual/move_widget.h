// Motion widgets: a surface that slides from a start point to an end point over its time to
// live while its opacity goes from a start level to an end level, in a straight line (the
// move widget) or along an arc about a centre (the circular-motion widget). A negative clock
// is a start delay: the widget waits at its start point.
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/visual/surface_widget.h"

namespace glint {

class TMoveWidget : public TSurfaceWidget {
public:
    static constexpr std::string_view kTypeKey = "move_widget";

    TMoveWidget();
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // The anchor becomes the start point, the opacity the start level.
    void LoadFromStorage(IHierStorage* element) override;

    // Its own clock; then, once started, dead past its time to live, else placed and faded.
    void Update(int32_t dt) override;
    // The anchor for the current time.
    virtual void ApplyPosition();

    void SetStartPosX(int32_t x) { m_startPosX = x; }
    void SetStartPosY(int32_t y) { m_startPosY = y; }
    void SetEndPosX(int32_t x) { m_endPosX = x; }
    void SetEndPosY(int32_t y) { m_endPosY = y; }
    void SetStartTransLevel(uint8_t level) { m_startTransLevel = level; }
    void SetEndTransLevel(uint8_t level) { m_endTransLevel = level; }

protected:
    int32_t m_startPosX = 0;
    int32_t m_startPosY = 0;
    int32_t m_endPosX = 0;
    int32_t m_endPosY = 0;

private:
    uint8_t m_startTransLevel = 255;
    uint8_t m_endTransLevel = 255;
};

class TCircularMotionWidget : public TMoveWidget {
public:
    static constexpr std::string_view kTypeKey = "circular_motion_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // Angle and radius about the centre, each interpolated linearly; a start point in the left
    // half passes through the left side (angle pi), any other through angle 0.
    void ApplyPosition() override;

    void SetCenter(int32_t x, int32_t y)
    {
        m_centerX = x;
        m_centerY = y;
    }

private:
    int32_t m_centerX = 0;
    int32_t m_centerY = 0;
};

} // namespace glint
