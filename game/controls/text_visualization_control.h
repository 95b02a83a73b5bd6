// TControlTextVizualization ("control_text_vizualization"): the texts of its text widget
// children appear letter by letter. BuildLetters ("InitVizualization") hides the texts and
// makes one letter per shown character (factory "vizualization_letter") in the child
// "letters_group", each faded in by a widget of the factory "transparent_widget" (a transparent
// scenario), one "letterdelaytime" after the other from "startdelaytime" on. When the last has
// appeared, or at a click, the texts show again and event 7 is sent; a click after that sends
// event 8.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TControlTextVizualization : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "control_text_vizualization";

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kFinished = 2;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;

    // Finishes once the end time has passed.
    void Update(int32_t dt) override;
    bool MouseUp(TPoint point, uintptr_t keys, int button) override;

    // Nothing without a letters group.
    void BuildLetters();
    void FinishVizualization();
    int32_t GetState() const { return m_state; }
    // On the control's clock.
    int32_t GetEndTime() const { return m_endTime; }

protected:
    void AttachParts() override;
    void DropParts() override { m_letters.Reset(); }

private:
    // The letters group's children dead and removed.
    void ClearLetters();

    int32_t m_startDelay = 0;  // milliseconds
    int32_t m_letterDelay = 0; // milliseconds
    int32_t m_state = kIdle;
    int32_t m_endTime = 0;
    Ref<IWidget> m_letters;
};

} // namespace glint
