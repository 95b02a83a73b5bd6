// The leaf widget of the widget tests and the random scenes: a box of one colour or a small
// picture, drawn at its transparentlevel in one of the blend modes. Type key "scene_sprite";
// XML: "width", "height", "color" (a colour) and "blend" (a mode number).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/surface/surface.h"
#include "widgets/core/visual_widget.h"

namespace glint::test {

class TSceneSprite : public TSingleWidget {
public:
    static constexpr std::string_view kTypeKey = "scene_sprite";
    // Boxes stay small whatever the data says: they serve tests and fuzzing, not pictures.
    static constexpr int32_t kMaxSide = 256;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void LoadFromStorage(IHierStorage* element) override;

    // A box of the widget's size in that colour (0xAARRGGBB); an opaque one is copied.
    void Fill(uint32_t colour);
    uint32_t GetColour() const { return m_colour; }
    // A picture of its own: the widget takes the picture's size.
    void SetPicture(Ref<TSurface> picture);
    void SetBlendMode(int32_t mode);
    // A new size refills the box in its colour.
    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    void Draw(ISurface* surface, int32_t x, int32_t y) override;

    // Draws so far, for tests that count them.
    int drawCount = 0;

private:
    uint32_t m_colour = 0xFF808080u;
    int32_t m_blend = kBlendNormal;
    Ref<TSurface> m_picture;
};

// Registers the scene widgets' type keys once.
void RegisterSceneWidgets();

// A sprite of that size and colour, visible, opaque (transparentlevel 255), at the anchor.
Ref<TSceneSprite> MakeSprite(std::string_view name, double left, double top, int32_t width, int32_t height,
                             uint32_t colour);

} // namespace glint::test
