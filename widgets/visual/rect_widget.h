// The rect widget fills its box with one colour, the colour's own alpha applying.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "widgets/core/visual_widget.h"

namespace glint {

class TRectWidget : public TSingleWidget {
public:
    static constexpr std::string_view kTypeKey = "rect_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    uint32_t GetColor() const { return m_color; }
    void SetColor(uint32_t colour);
    // Nothing without an engine, or for a box beyond the picture limits (one line).
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    void ReleaseReferences() override;

private:
    uint32_t m_color = 0;
    // The fill's mask, an opaque surface of the box's size, kept from draw to draw.
    Ref<ISurface> m_mask;
    std::optional<std::pair<int64_t, int64_t>> m_refusedSize;
};

} // namespace glint
