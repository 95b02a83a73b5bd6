// What the widget core tests share: the type keys registered once, widgets loaded from XML
// text, and a test screen with a root group.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/engine_module.h"
#include "engine/foundation/registry.h"
#include "engine/services/persist.h"
#include "engine/storage/hier_storage.h"
#include "support/log_capture.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_screen.h"

namespace glint::test {

inline void EnsureWidgetClasses()
{
    if (IsTypeKeyRegistered(TVisualGroupWidget::kTypeKey)) return;
    RegisterEngineClasses();
    RegisterFunctionClasses();
    RegisterWidgetClasses();
    RegisterSceneWidgets();
}

// The widget an XML element describes, created by its "type" and loaded.
template <class W = IWidget>
Ref<W> LoadWidget(std::string_view xml)
{
    EnsureWidgetClasses();
    Ref<IHierStorage> element = ParseStorage(xml);
    return Query<W>(CreateTypedFromElement(element.Get()));
}

class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() : screen(Create<TTestScreen>()), root(Create<TVisualGroupWidget>())
    {
        EnsureWidgetClasses();
        root->SetName("root");
        root->SetVisible(true);
        root->SetTransparentLevel(255);
        root->SetMouseStop(true); // as a screen makes its root
        screen->SetRoot(root);
    }
    ~WidgetTest() override { screen->SetRoot(nullptr); }

    // Adds to the group (the root by default) and expects it kept.
    template <class W>
    W* Add(const Ref<W>& widget, TGroupWidget* group = nullptr)
    {
        EXPECT_TRUE((group ? group : root.Get())->GetWidgets()->AddWidget(widget));
        return widget.Get();
    }

    TLogCapture log;
    Ref<TTestScreen> screen;
    Ref<TVisualGroupWidget> root;
};

} // namespace glint::test
