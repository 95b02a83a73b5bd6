// THighScoresGridControl ("HighScoresGridControl"): draws a high-score table as rows of text.
// Each column names a record param and a child text widget that is stamped once per record, a
// row height lower each time, from where the child stands; the record added last is drawn in
// "selectedcolor", the others in "color". The table comes through the "recordtable" property.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/controls/control_widget.h"

namespace glint {

class IRecordTable;

class THighScoresGridControl : public TControlWidget {
public:
    static constexpr std::string_view kTypeKey = "HighScoresGridControl";

    struct TColumn {
        std::string param;  // the record param shown
        std::string widget; // the child that stamps it
    };

    THighScoresGridControl();
    ~THighScoresGridControl() override;
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void ReleaseReferences() override;

    // Only the stamps, one per cell: the children themselves are not drawn.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;

    void AddColumn(std::string_view param, std::string_view widget);
    void ClearColumns() { m_columns.clear(); }
    const std::vector<TColumn>& GetColumns() const { return m_columns; }
    IRecordTable* GetRecordTable() const { return m_table.Get(); }
    // A value that is no record table leaves none.
    void SetRecordTable(const TVariant& table);
    int32_t GetRowHeight() const { return m_rowHeight; }

private:
    static void LoadRowHeight(THighScoresGridControl& grid, IHierStorage* element, std::string_view key);
    static void SaveRowHeight(THighScoresGridControl& grid, IHierStorage* element, std::string_view key);
    static void LoadColumns(THighScoresGridControl& grid, IHierStorage* element, std::string_view key);
    static void SaveColumns(THighScoresGridControl& grid, IHierStorage* element, std::string_view key);

    int32_t m_rowHeight = 0;
    uint32_t m_colour = 0;
    uint32_t m_selectedColour = 0;
    std::vector<TColumn> m_columns;
    Ref<IRecordTable> m_table;
};

} // namespace glint
