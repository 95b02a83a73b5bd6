// TVisualWidget adds to the widget base what every visible widget has: visibility, z order, the
// anchor, the mouse stop, the snapshot and the end-of-frame report of the screen rectangles the
// widget left and now covers. TSingleWidget adds an explicit width and height.
//
// A drawing widget derives from one of them and overrides Draw(surface, x, y), drawing at (x,
// y) + its own offsets with GetTransparentLevel() as the opacity, never outside its bounds.
// The bounds of a visual widget are its rounded anchor plus its width and height; a widget
// placed otherwise overrides GetBounds (and GetLeft and GetTop to match).
#pragma once

#include "widgets/core/abstract_widget.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

class TVisualWidget : public TAbstractWidget {
public:
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void LoadFromStorage(IHierStorage* element) override;

    bool GetVisible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    int32_t GetZ() const override { return m_z; }
    void SetZ(int32_t z) override;
    // The anchor lives here: a class that reacts to moves overrides the setters and calls
    // these.
    double GetAnchorLeft() const final { return m_anchorLeft; }
    void SetAnchorLeft(double left) override;
    double GetAnchorTop() const final { return m_anchorTop; }
    void SetAnchorTop(double top) override;
    double GetLeft() override { return m_anchorLeft; }
    double GetTop() override { return m_anchorTop; }
    bool GetMouseStop() const override { return m_mouseStop; }
    void SetMouseStop(bool mouseStop) override { m_mouseStop = mouseStop; }
    TRect GetBounds() override { return BoundsAt(m_leftPx, m_topPx, GetWidth(), GetHeight()); }
    bool WasVisible() const override { return m_wasVisible; }
    // The bounds drawn into a new surface through the owner's engine, the bounds' top-left
    // corner at (0, 0); nothing without an engine.
    Ref<ISurface> GetImage() override;
    // Posts the last reported rectangle when the widget moved, was hidden or forceOld, and the
    // new one when it is visible and moved, was shown, must be redrawn, reports for the first
    // time or forceNew.
    void EndFrame(bool forceOld, bool forceNew) override;

protected:
    // The anchor rounded half to even, kept with it.
    int32_t GetAnchorLeftPx() const { return m_leftPx; }
    int32_t GetAnchorTopPx() const { return m_topPx; }
    // Anchor or size changed since the last end of frame: both rectangles are posted.
    void SetGeometryChanged() { m_geometryChanged = true; }
    bool GetGeometryChanged() const { return m_geometryChanged; }

private:
    bool m_visible = false;
    int32_t m_z = 0;
    double m_anchorLeft = 0;
    double m_anchorTop = 0;
    int32_t m_leftPx = 0;
    int32_t m_topPx = 0;
    bool m_mouseStop = false;
    TRect m_lastRect;          // screen coordinates
    bool m_wasVisible = false; // at the last end of frame
    bool m_geometryChanged = false;
};

class TSingleWidget : public TVisualWidget {
public:
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    virtual void SetWidth(int32_t width);
    virtual void SetHeight(int32_t height);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace glint
