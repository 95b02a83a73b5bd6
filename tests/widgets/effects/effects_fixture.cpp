#include "effects_fixture.h"

#include "engine/core/engine_module.h"
#include "engine/foundation/registry.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {

const TWidgetProperties& TSnapshotView::ClassProperties()
{
    using W = TSnapshotView;
    static const TWidgetPropertyTable<W> table(
        &TVisualWidget::ClassProperties(),
        {
            {"surface", [](W& w) { return TVariant(w.m_surface); },
             [](W& w, const TVariant& v) {
                 w.m_surface = v.ObjectAs<ISurface>();
                 w.SetGeometryChanged();
             }},
        });
    return table;
}

void TSnapshotView::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface || !m_surface) return;
    const int32_t w = m_surface->GetWidth(), h = m_surface->GetHeight();
    surface->DrawSurface(m_surface.Get(), {0, 0, w, h}, {x, y, x + w, y + h}, GetTransparentLevel(), kBlendNormal);
}

void TSnapshotView::Detach()
{
    m_surface.Reset();
    TVisualWidget::Detach();
}

void EnsureEffectTestClasses()
{
    if (!IsTypeKeyRegistered(TVisualGroupWidget::kTypeKey)) {
        RegisterEngineClasses();
        RegisterFunctionClasses();
        RegisterWidgetClasses();
    }
    RegisterSceneWidgets();
    if (!IsTypeKeyRegistered(TSnapshotView::kTypeKey)) RegisterTypeKey<TSnapshotView>();
}

std::string EffectWidgetXml(std::initializer_list<TEffectSpec> effects, std::string_view attributes)
{
    std::string xml = R"(<widget type="appearance_effect_widget" name="panel" )" + std::string(attributes) +
                      R"(><widgets><widget type="scene_sprite" name="face" visible="yes" anchor_left="4" )"
                      R"(anchor_top="3" width="10" height="8" color="$FF2060A0"/></widgets>)";
    if (effects.size() == 0) return xml + "</widget>";
    xml += "<effects><widgets>";
    for (const TEffectSpec& effect : effects) {
        xml += R"(<widget type="func_appearance_effect" name=")" + std::string(effect.name) + R"(" durationtime=")" +
               std::to_string(effect.duration) + R"(" surfaceparamname="picture/surface">)" +
               std::string(effect.extra) +
               R"(<widgets><widget type="snapshot_view" name="picture" visible="yes"/></widgets></widget>)";
    }
    return xml + "</widgets></effects></widget>";
}

} // namespace glint::test
