// What the visual widget tests share: the type keys registered once, widgets loaded from XML
// text, pictures made in code, a test screen with a root group, and a target surface to draw
// on and read back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/engine_module.h"
#include "engine/foundation/registry.h"
#include "engine/services/persist.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "support/log_capture.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_resources.h"
#include "widgets/support/test_screen.h"

namespace glint::test {

inline void EnsureVisualClasses()
{
    if (!IsTypeKeyRegistered(TVisualGroupWidget::kTypeKey)) {
        RegisterEngineClasses();
        RegisterFunctionClasses();
        RegisterWidgetClasses();
    }
    RegisterSceneWidgets();
    RegisterTestResources();
}

// The widget an XML element describes, created by its "type" and loaded.
template <class W = IWidget>
Ref<W> LoadWidget(std::string_view xml)
{
    EnsureVisualClasses();
    Ref<IHierStorage> element = ParseStorage(xml);
    return Query<W>(CreateTypedFromElement(element.Get()));
}

// The widget's element as saved.
inline Ref<IHierStorage> SaveWidget(TPersistObject& widget)
{
    Ref<IHierStorage> element = ParseStorage("<widget/>");
    widget.SaveToStorage(element.Get());
    return element;
}

// A picture of that size whose pixels the function gives. (Without alpha it is copied exactly;
// an opaque pixel of a picture with alpha blends to within one step of itself.)
inline Ref<TSurface> MakePicture(int width, int height, const std::function<uint32_t(int, int)>& pixel,
                                 bool alpha = false)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(width, height);
    picture->SetHasAlpha(alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->ScanLine(y)[x] = pixel(x, y);
    return picture;
}

// Opaque pixels that tell rows and columns apart.
inline uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40u; }

// Within one step per channel: an opaque pixel of a picture with alpha (a text's cache, a
// snapshot) blends to within one step of itself.
inline bool NearColour(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xFF);
        const int e = int(expected >> shift & 0xFF);
        if (a - e > 1 || e - a > 1) return false;
    }
    return true;
}

class VisualTest : public ::testing::Test {
protected:
    static constexpr uint32_t kBackground = 0xFF102030u;

    VisualTest() : screen(Create<TTestScreen>()), root(Create<TVisualGroupWidget>())
    {
        EnsureVisualClasses();
        root->SetName("root");
        root->SetVisible(true);
        root->SetTransparentLevel(255);
        screen->SetRoot(root);
        target = MakePicture(64, 48, [](int, int) { return kBackground; }, false);
    }
    ~VisualTest() override { screen->SetRoot(nullptr); }

    IEngine& Engine() { return *screen->GetEngine(); }

    template <class W>
    W* Add(const Ref<W>& widget)
    {
        EXPECT_TRUE(root->GetWidgets()->AddWidget(widget));
        return widget.Get();
    }

    // The target cleared to the background, then the widget drawn at its rounded anchor.
    void DrawOnTarget(IWidget& widget)
    {
        for (int y = 0; y < target->GetHeight(); ++y)
            for (int x = 0; x < target->GetWidth(); ++x) target->ScanLine(y)[x] = kBackground;
        widget.Draw(target.Get(), RoundHalfEven(widget.GetAnchorLeft()), RoundHalfEven(widget.GetAnchorTop()));
    }

    // The rectangles posted in the next end of frame.
    std::vector<TRect> Reports()
    {
        screen->posted.clear();
        root->EndFrame(false, false);
        return screen->posted;
    }

    TLogCapture log;
    Ref<TTestScreen> screen;
    Ref<TVisualGroupWidget> root;
    Ref<TSurface> target;
};

} // namespace glint::test
