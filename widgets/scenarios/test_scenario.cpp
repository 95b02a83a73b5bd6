/*
 * Makes its widgets in one burst: the update that first sees a clock above 0 pauses the scenario,
 * rewinds it and creates them all in the same call.
 */
#include "widgets/scenarios/test_scenario.h"

#include <string>

#include "engine/foundation/random.h"
#include "engine/services/params.h"
#include "widgets/core/window.h"

namespace glint {

namespace {
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
} // namespace

void TTestScenario::Update(int32_t dt)
{
    TScenario::Update(dt);
    if (GetCurrentTime() <= 0) return;
    // Paused, it scatters once.
    SetPaused(true);
    // Back at 0, the guard above holds until the clock runs again. The counter is not reset, so a
    // second burst would start at butterfly101.
    SetCurrentTime(0);
    for (int i = 0; i < kWidgetsMade; ++i) {
        ++m_counter;
        Ref<IParamCollection> params = NewParams();
        params->SetValue("name", TVariant("butterfly" + std::to_string(m_counter)));
        params->SetValue("left", TVariant(std::to_string(Random(kScreenWidth))));
        params->SetValue("top", TVariant(std::to_string(Random(kScreenHeight))));
        IWidgetOwner* owner = GetOwner();
        IWindow* window = owner ? owner->GetWindow() : nullptr;
        IWidgetCollection* widgets = window ? window->GetWidgets() : nullptr;
        if (!widgets) continue;
        if (Ref<IWidget> widget = owner->CreateWidgetFromFactory("Butterfly", params.Get()))
            (void)widgets->AddWidget(widget);
    }
}

} // namespace glint
