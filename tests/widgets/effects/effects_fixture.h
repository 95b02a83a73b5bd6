// What the appearance effect tests share: the XML of an effect widget with a box inside and
// effects of given durations, each showing the snapshot through a surface widget.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace glint::test {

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
// those effects; each effect shows the snapshot through its surface widget "picture".
std::string EffectWidgetXml(std::initializer_list<TEffectSpec> effects, std::string_view attributes = "");

} // namespace glint::test
