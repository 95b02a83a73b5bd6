// Widgets that show pictures from image resources: the resource widget base (a resource named
// in data, found through the engine at every use) and the image widget (a rectangle of the
// image, or a colour through the rectangle's alpha, in one of the blend modes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/resource.h"
#include "widgets/core/visual_widget.h"

namespace glint {

class TResourceWidget : public TSingleWidget {
public:
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    const std::string& GetResourceName() const { return m_resourceName; }
    // Marks the widget for redraw when the name changes.
    virtual void SetResourceName(std::string name);

    // Keeps the owner's engine (not owned); Detach drops it.
    void SetOwner(IWidgetOwner* owner) override;
    void Detach() override;
    IEngine* GetEngine() const { return m_engine; }

    // The resource of that name as a picture, looked up anew each time (a resource loaded or
    // replaced later is found); nothing without an engine.
    Ref<IImageResource> GetImageResource();

private:
    std::string m_resourceName;
    IEngine* m_engine = nullptr;
};

class TImageWidget : public TResourceWidget {
public:
    static constexpr std::string_view kTypeKey = "image_widget";
    static constexpr char kDrawModes[] = "/copyrect/fillcolor";
    static constexpr char kBlendModes[] = "/normal/screen/overlay/linearlight/addition/maxopaque";
    enum : int32_t { kCopyRect = 0, kFillColor = 1 };

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    int32_t GetResourceLeft() const { return m_resourceLeft; }
    int32_t GetResourceTop() const { return m_resourceTop; }
    void SetResourceLeft(int32_t left);
    void SetResourceTop(int32_t top);
    int32_t GetDrawMode() const { return m_drawMode; }
    void SetDrawMode(int32_t mode);
    int32_t GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int32_t mode);
    uint32_t GetFillColor() const { return m_fillColor; }
    void SetFillColor(uint32_t colour);

    // (resourceleft, resourcetop) + the widget's size.
    TRect GetSourceRect();
    // The source rectangle of the image at (x, y).
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // Inside the bounds and over a pixel of the image that is not transparent.
    bool PointInside(TPoint point, bool ignoreVisibility) override;

protected:
    // A rectangle of the image drawn at (x, y) by the draw mode, at the widget's opacity.
    void DrawImageRect(ISurface* target, ISurface& image, const TRect& source, int32_t x, int32_t y);

private:
    int32_t m_resourceLeft = 0;
    int32_t m_resourceTop = 0;
    int32_t m_drawMode = kCopyRect;
    int32_t m_blendMode = kBlendNormal;
    uint32_t m_fillColor = 0;
};

} // namespace glint
