/*
 * Builds a panel's XML as plain text: the box comes first, then one element per effect, in the
 * order given.
 */
#include "effects_fixture.h"

namespace glint::test {

// Nothing is escaped, so the names, attributes and extra text must already be valid inside XML.
std::string EffectWidgetXml(std::initializer_list<TEffectSpec> effects, std::string_view attributes)
{
    std::string xml = R"(<widget type="appearance_effect_widget" name="panel" )" + std::string(attributes) +
                      R"(><widgets><widget type="scene_sprite" name="face" visible="yes" anchor_left="4" )"
                      R"(anchor_top="3" width="10" height="8" color="$FF2060A0"/></widgets>)";
    // Without effects the element closes here and has no "effects" child, rather than an empty
    // one.
    if (effects.size() == 0) return xml + "</widget>";
    xml += "<effects><widgets>";
    for (const TEffectSpec& effect : effects) {
        xml += R"(<widget type="func_appearance_effect" name=")" + std::string(effect.name) + R"(" durationtime=")" +
               std::to_string(effect.duration) + R"(" surfaceparamname="picture/surface">)" +
               std::string(effect.extra) +
               R"(<widgets><widget type="surface_widget" name="picture" visible="yes"/></widgets></widget>)";
    }
    return xml + "</widgets></effects></widget>";
}

} // namespace glint::test
