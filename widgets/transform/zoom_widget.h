// Scaling about a centre point given in the child's unscaled pixels: the centre stays on the
// anchor. Zoom factors and the centre are single-precision values, as the data they come from
// has always been read; a negative zoom mirrors that axis.
#pragma once

#include <string_view>

#include "widgets/transform/smooth_move_widget.h"

namespace glint {

class TZoomWidget : public TSmoothMoveWidget {
public:
    static constexpr std::string_view kTypeKey = "zoom_widget";
    // A zoom of this magnitude or less (and one that is not a number) becomes this.
    static constexpr double kMinZoom = 0.01;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    double GetLeft() override;
    double GetTop() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    double GetZoomX() const { return m_zoomX; }
    double GetZoomY() const { return m_zoomY; }
    double GetCenterX() const { return m_centerX; }
    double GetCenterY() const { return m_centerY; }
    bool GetSmooth() const { return m_smooth; }
    // Changing a zoom drops the cache: it is made anew, at the new size, at the next draw.
    virtual void SetZoomX(double zoom);
    virtual void SetZoomY(double zoom);
    // Not-a-number and infinite centres are ignored.
    virtual void SetCenterX(double center);
    virtual void SetCenterY(double center);
    void SetSmooth(bool smooth);
    // Both directions.
    void SetZoom(double zoom);

    // The zoom rule: not a number or a magnitude of kMinZoom or less gives +kMinZoom; then the
    // value as a single-precision number (saturating).
    static double LimitZoom(double zoom);

protected:
    void Render(ISurface& cache) override;
    void ApplyOffset(int32_t& x, int32_t& y) override;
    void InverseTransform(int32_t& x, int32_t& y) override;

    // trunc(|zoom| * centre) along each axis: how far the scaled centre lies from the corner.
    int32_t ScaledCenterX() const;
    int32_t ScaledCenterY() const;

private:
    static void LoadZoom(TZoomWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveZoom(TZoomWidget& widget, IHierStorage* element, std::string_view key);
    static void LoadCenter(TZoomWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveCenter(TZoomWidget& widget, IHierStorage* element, std::string_view key);

    double m_zoomX = 1;
    double m_zoomY = 1;
    double m_centerX = 0;
    double m_centerY = 0;
    bool m_smooth = true; // a loaded widget takes the attribute's default, no
};

} // namespace glint
