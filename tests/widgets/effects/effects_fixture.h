// What the appearance effect tests share: a small widget that shows the surface handed to its
// "surface" property (the effects' picture of the snapshot), and the XML of an effect widget
// with a box inside and effects of given durations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/surface/surface.h"
#include "widgets/core/visual_widget.h"

namespace glint::test {

// Type key "snapshot_view": draws its "surface" at its transparentlevel, sized by it.
class TSnapshotView : public TVisualWidget {
public:
    static constexpr std::string_view kTypeKey = "snapshot_view";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    int32_t GetWidth() override { return m_surface ? m_surface->GetWidth() : 0; }
    int32_t GetHeight() override { return m_surface ? m_surface->GetHeight() : 0; }
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    ISurface* GetSurface() const { return m_surface.Get(); }
    void Detach() override;

private:
    Ref<ISurface> m_surface;
};

// The widget core's classes and the test widgets, registered once.
void EnsureEffectTestClasses();

struct TEffectSpec {
    TEffectSpec(std::string_view name, int32_t duration = 100, std::string_view extra = {})
        : name(name), duration(duration), extra(extra)
    {
    }
    std::string_view name;  // "show_effect", "hide_effect" ...
    int32_t duration;       // ms
    std::string_view extra; // more XML inside the effect (sounds, a function)
};

// An "appearance_effect_widget" named "panel" holding a 10 x 8 box at (4, 3) named "face", with
// those effects; each effect shows the snapshot through a "picture" snapshot view.
std::string EffectWidgetXml(std::initializer_list<TEffectSpec> effects, std::string_view attributes = "");

} // namespace glint::test
