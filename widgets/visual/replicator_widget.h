// The replicator tiles its one child in a grid of cols x rows, column by column, each copy one
// child size further on; the child's own anchor and visibility are not used.
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/core/decorate_widget.h"

namespace glint {

class TReplicatorWidget : public TDecorateWidget {
public:
    static constexpr std::string_view kTypeKey = "replicator_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // A grid beyond the picture limits is refused, with a line, and 1 x 1 is kept.
    void LoadFromStorage(IHierStorage* element) override;

    int32_t GetCols() const { return m_cols; }
    int32_t GetRows() const { return m_rows; }
    // Refused, with a line, when the grid would go beyond the picture limits (or below 0).
    void SetCols(int32_t cols);
    void SetRows(int32_t rows);

    // The child's size times the grid (0 without a child).
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    // The grid, grown by what the child draws beyond its own size.
    TRect GetBounds() override;
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // The child reports first; a child that changed, even a hidden one, makes the grid report.
    void EndFrame(bool forceOld, bool forceNew) override;
    // What the child's tree posts marks the whole grid instead: the child is never drawn where
    // it would post.
    void InvalidateRect(const TRect& rect) override;

private:
    [[nodiscard]] bool AcceptGrid(int64_t cols, int64_t rows);

    int32_t m_cols = 1;
    int32_t m_rows = 1;
    TRect m_lastBounds; // at the last end of frame
    bool m_childPosted = false;
};

} // namespace glint
