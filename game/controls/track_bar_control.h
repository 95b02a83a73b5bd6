// TTrackBarControl ("TrackBarControl"): a slider over a range ("min" to "max") in steps of
// "frequency", horizontal or "vertical", dragged with the left button on its slider (the child
// "image_slider", which may hold "image_slidernormal" and "image_sliderselected") or moved with
// the arrow keys, Home and End while focused. Every change of the position reports event 3.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/controls/control_widget.h"

namespace glint {

class TTrackBarControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "TrackBarControl";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;
    // A frequency below 1 is taken as 1.
    void LoadFromStorage(IHierStorage* element) override;

    // Set, visible and enabled.
    bool GetTabStop() const override;
    bool MouseDown(TPoint point, uintptr_t keys, int button) override;
    bool MouseMove(TPoint point, uintptr_t keys) override;
    bool MouseUp(TPoint point, uintptr_t keys, int button) override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;

    int32_t GetPosition() const { return m_position; }
    // Snapped to the nearest step and kept inside the range; the slider is placed, and a new
    // position reports event 3 once the track bar has an owner.
    void SetPosition(int32_t position);
    int32_t GetMin() const { return m_min; }
    void SetMin(int32_t min) { m_min = min; }
    int32_t GetMax() const { return m_max; }
    void SetMax(int32_t max) { m_max = max; }
    int32_t GetFrequency() const { return m_frequency; }
    void SetFrequency(int32_t frequency);
    bool GetVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    IWidget* GetSlider() const { return m_slider.Get(); }

protected:
    void AttachParts() override;
    void DropParts() override { m_slider.Reset(); }

private:
    // Null without a slider; writing without one is ignored.
    TVariant GetSliderVisible();
    void SetSliderVisible(bool visible);
    void UpdateSliderImages();
    // The slider's room to travel along the axis.
    int32_t Travel();

    int32_t m_min = 0;
    int32_t m_max = 0;
    int32_t m_frequency = 1;
    bool m_vertical = false;
    int32_t m_position = 0;
    int32_t m_grabOffset = 0; // the pointer's distance from the slider's leading edge
    Ref<IWidget> m_slider;
};

} // namespace glint
