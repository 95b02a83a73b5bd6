// Widget trees come from data files: any XML text must load as a group (its widgets, factories,
// functions, aliases and redefined params), make widgets through its factories with macros,
// and run, report, draw and hit-test a few frames without fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/engine_module.h"
#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/widget_factory.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_screen.h"
#include "fuzz_element.h"

namespace {

using namespace glint;

// Surfaces of at most 4 megapixels: a snapshot of a tree that spans the whole coordinate range
// would otherwise take a gigabyte, which is not what this target looks for.
class TBoundedSurface : public TSurface {
public:
    void SetSize(int width, int height) override
    {
        if (int64_t{width} * height > (int64_t{1} << 22)) TSurface::SetSize(0, 0);
        else TSurface::SetSize(width, height);
    }
};

class TBoundedEngine : public TEngine {
public:
    Ref<ISurface> CreateSurface() override { return Create<TBoundedSurface>(); }
};

void Frames(test::TTestScreen& screen, TVisualGroupWidget& root)
{
    constexpr int32_t kSteps[] = {0, 16, 1000, -20, 2147483647};
    for (const int32_t dt : kSteps) {
        screen.Frame(dt);
        TSurface& back = *screen.GetBackBuffer();
        root.Draw(&back, 0, 0);
        back.ClearDirtyRects();
        (void)root.WidgetAt({10, 10});
        (void)root.PointInside({3, 30}, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetDebugSink([](std::string_view) {});
    RegisterEngineClasses();
    RegisterFunctionClasses();
    RegisterWidgetClasses();
    test::RegisterSceneWidgets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<IHierStorage> element = fuzz::ParseFuzzElement(data, size);
    if (!element) return 0;

    Ref<TBoundedEngine> engine = Create<TBoundedEngine>();
    Ref<test::TTestScreen> screen = Create<test::TTestScreen>();
    screen->SetEngine(engine.Get());
    Ref<TSurface> back = Create<TBoundedSurface>();
    back->SetSize(64, 48);
    screen->SetBackBuffer(back);
    Ref<TVisualGroupWidget> root = Create<TVisualGroupWidget>();
    try {
        root->Load(element.Get());
    } catch (const TEngineError&) {
        return 0; // a fall-back storage that does not parse
    }
    root->SetVisible(true);
    root->SetMouseStop(true);
    screen->SetRoot(root);
    root->Invalidate();
    Frames(*screen, *root);

    // Every factory of the root, with params that need escaping, into the tree.
    Ref<IParamCollection> params = NewParams();
    params->SetValue("text", TVariant("a & <b> \"c\""));
    params->SetValue("x", TVariant(12.5));
    params->SetValue("y", TVariant(-3));
    IWidgetFactoryCollection* factories = root->GetFactories();
    for (int i = 0; factories && i < factories->GetCount() && i < 16; ++i) {
        Ref<IWidgetFactory> factory = factories->GetFactory(TVariant(i));
        if (!factory) continue;
        (void)factory->ExpandMacros(params.Get());
        if (Ref<IWidget> made = root->CreateWidgetFromFactory(factory->GetName(), params.Get()))
            (void)root->GetWidgets()->AddWidget(made);
    }
    Frames(*screen, *root);

    for (const char* name : {"z", "anchor_left", "widget", "caching", "../z", "0/visible", "window:/0/z", "x"}) {
        const TVariant value = root->GetProperty(name);
        root->SetProperty(name, value);
        if (Ref<IWidget> first = root->FindWidget("0")) first->SetProperty(name, first->GetProperty(name));
    }
    (void)WidgetToXmlText(root.Get());
    Frames(*screen, *root);
    screen->SetRoot(nullptr);
    root->ReleaseReferences();
    return 0;
}
