// Widgets that show a picture handed to them rather than a resource: the surface widget (code
// or a property gives it its surface; the appearance effects give it their snapshot) and the
// linked-surface widget, which takes another widget's snapshot every frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/core/visual_widget.h"

namespace glint {

class TSurfaceWidget : public TVisualWidget {
public:
    static constexpr std::string_view kTypeKey = "surface_widget";
    // "drawmode": the surface's own pixels, or "fillcolor" through the surface's alpha.
    static constexpr char kDrawModes[] = "/copyrect/fillcolor";
    enum : uint8_t { kCopyRect = 0, kFillColor = 1 };

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // Nothing takes the surface away. The size becomes the surface's, the shifts 0.
    virtual void SetSurface(Ref<ISurface> surface);
    ISurface* GetSurface() const { return m_surface.Get(); }

    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    int32_t GetShiftLeft() const { return m_shiftLeft; }
    int32_t GetShiftTop() const { return m_shiftTop; }
    // Where in the surface the drawn part starts.
    void SetShiftLeft(int32_t shift);
    void SetShiftTop(int32_t shift);
    uint32_t GetFillColor() const { return m_fillColor; }
    void SetFillColor(uint32_t colour);
    int32_t GetDrawMode() const { return m_drawMode; }
    void SetDrawMode(int32_t mode);

    // The part (shiftleft, shifttop) + size of the surface at (x, y); nothing without a surface.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // The surface goes first.
    void Detach() override;
    void ReleaseReferences() override;

private:
    Ref<ISurface> m_surface;
    uint8_t m_drawMode = kCopyRect;
    uint32_t m_fillColor = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_shiftTop = 0;
    int32_t m_shiftLeft = 0;
};

class TLinkedSurfaceWidget : public TSurfaceWidget {
public:
    static constexpr std::string_view kTypeKey = "linked_surface_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    const std::string& GetLinkedWidgetName() const { return m_linkedWidgetName; }
    void SetLinkedWidgetName(std::string path) { m_linkedWidgetName = std::move(path); }

    // Its own clock, then the snapshot of the widget the path finds becomes its surface: the
    // picture is taken, and the rectangle reported, every frame.
    void Update(int32_t dt) override;

private:
    std::string m_linkedWidgetName; // a widget path
};

} // namespace glint
