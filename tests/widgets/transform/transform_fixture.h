// What the transform widget tests share: a test screen with a root group (the widget core's
// fixture), a child picture with a pattern that shows every turn and mirror, and a transform
// widget made around it.
#pragma once

#include <cstdint>

#include "engine/surface/surface.h"
#include "widgets/core/core_fixture.h"

namespace glint::test {

// Each pixel its own colour, opaque, except a transparent top-right corner pixel.
inline Ref<TSurface> PatternPicture(int width, int height)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(width, height);
    picture->SetHasAlpha(true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->ScanLine(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 255 / std::max(width - 1, 1)) << 16 |
                                      static_cast<uint32_t>(y * 255 / std::max(height - 1, 1)) << 8 |
                                      static_cast<uint32_t>((x + y) % 2 ? 0x40 : 0xC0);
    picture->ScanLine(0)[width - 1] = 0;
    return picture;
}

inline Ref<TSceneSprite> PatternSprite(int width, int height)
{
    Ref<TSceneSprite> sprite = MakeSprite("child", 0, 0, 1, 1, 0);
    sprite->SetPicture(PatternPicture(width, height));
    return sprite;
}

class TransformTest : public WidgetTest {
protected:
    // A visible, opaque widget of that class with the child, added to the root.
    template <class W>
    Ref<W> MakeAround(const Ref<IWidget>& child, std::string_view name = "t")
    {
        Ref<W> widget = Create<W>();
        widget->SetName(std::string(name));
        widget->SetVisible(true);
        widget->SetTransparentLevel(255);
        if (child) widget->SetChildWidget(child);
        Add(widget);
        return widget;
    }

    // One frame's end: reports made, caches still lazy.
    void EndFrame() { root->EndFrame(false, false); }
};

} // namespace glint::test
