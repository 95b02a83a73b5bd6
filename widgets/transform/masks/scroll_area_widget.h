// The scroll area: a viewport of a fixed size onto a larger child, moved by two shifts. Points
// handed down to the child are shifted back, so the child's controls keep working under the
// scrolled view. The shifts in use are held to the child's extent: from 0 up to where the
// child's far edge meets the viewport's (0 when the child is smaller than the viewport).
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/transform/transform_widget.h"

namespace glint {

class TScrollAreaWidget : public TTransformWidget {
public:
    static constexpr std::string_view kTypeKey = "scrollarea_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void LoadFromStorage(IHierStorage* element) override;

    // The viewport's size.
    int32_t GetWidth() override { return m_areaWidth; }
    int32_t GetHeight() override { return m_areaHeight; }
    // Negative sizes are held to 0.
    virtual void SetAreaWidth(int32_t width);
    virtual void SetAreaHeight(int32_t height);

    // The shifts in use, held to the child's extent.
    int32_t GetShiftLeft();
    int32_t GetShiftTop();
    void SetShiftLeft(int32_t shift);
    void SetShiftTop(int32_t shift);

protected:
    void Render(ISurface& cache) override;
    void InverseTransform(int32_t& x, int32_t& y) override;

private:
    int32_t m_areaWidth = 0;
    int32_t m_areaHeight = 0;
    int32_t m_shiftLeft = 0; // as set; GetShiftLeft holds it to the child
    int32_t m_shiftTop = 0;
};

} // namespace glint
