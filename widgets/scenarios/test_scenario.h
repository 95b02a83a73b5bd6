// "scenario": a scenario for trying out a screen. The first time its clock is above 0 it stops
// itself and scatters 100 widgets of the factory "Butterfly", named butterfly1, butterfly2 ...,
// over a 640 x 480 screen, among the children of the screen's root widget.
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/scenarios/scenario.h"

namespace glint {

class TTestScenario : public TScenario {
public:
    static constexpr std::string_view kTypeKey = "scenario";
    static constexpr int kWidgetsMade = 100;

    void Update(int32_t dt) override;

    // Widgets made so far.
    int32_t GetCounter() const { return m_counter; }

private:
    int32_t m_counter = 0;
};

} // namespace glint
