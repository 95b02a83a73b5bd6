/*
 * Paints a table of records by using a child widget as a stamp for each column. A column pairs a
 * record parameter with a child's name; Draw sets that child's text and colour for one record,
 * draws it at the record's row and goes on to the next. Records are read from the table at every
 * Draw, so no cell text is stored here. Without a table nothing is painted.
 */
#include "game/controls/high_scores_grid_control.h"

#include "engine/foundation/convert.h"
#include "engine/services/attributes.h"
#include "engine/storage/hier_storage.h"
#include "game/records/high_scores.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

THighScoresGridControl::THighScoresGridControl() = default;
THighScoresGridControl::~THighScoresGridControl() = default;

const TWidgetProperties& THighScoresGridControl::ClassProperties()
{
    using W = THighScoresGridControl;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            {"recordtable", [](W& w) { return TVariant(w.m_table); },
             [](W& w, const TVariant& v) { w.SetRecordTable(v); }},
            {{}, nullptr, nullptr, "rowheight", TStoreFunctions<W>{&W::LoadRowHeight, &W::SaveRowHeight}},
            {{}, nullptr, nullptr, "color", &W::m_colour, When::kAlways, 0},
            {{}, nullptr, nullptr, "selectedcolor", &W::m_selectedColour, When::kAlways, 0},
            {{}, nullptr, nullptr, "columns", TStoreFunctions<W>{&W::LoadColumns, &W::SaveColumns}},
        });
    return table;
}

// Without the attribute a row is a tenth of the height, in whole units: a height of 205 gives 20.
void THighScoresGridControl::LoadRowHeight(THighScoresGridControl& grid, IHierStorage* element, std::string_view key)
{
    // The control's own rows load first: its height is known here.
    grid.m_rowHeight = ReadIntAttr(element, key, grid.GetHeight() / 10);
}

void THighScoresGridControl::SaveRowHeight(THighScoresGridControl& grid, IHierStorage* element, std::string_view key)
{
    WriteIntAttr(element, key, grid.m_rowHeight, true);
}

void THighScoresGridControl::LoadColumns(THighScoresGridControl& grid, IHierStorage* element, std::string_view key)
{
    // Cleared before the lookup, so a second load replaces the columns, and an element without
    // them leaves none.
    grid.m_columns.clear();
    const Ref<IHierStorage> columns = element ? element->FindChild(key) : nullptr;
    if (!columns) return;
    for (int i = 0; i < columns->GetChildCount("column"); ++i) {
        const Ref<IHierStorage> column = columns->GetChild("column", i);
        grid.AddColumn(ReadTextAttr(column.Get(), "name", ""), ReadTextAttr(column.Get(), "widgetname", ""));
    }
}

void THighScoresGridControl::SaveColumns(THighScoresGridControl& grid, IHierStorage* element, std::string_view key)
{
    // A grid without columns writes no element at all, which LoadColumns reads back as no columns.
    if (grid.m_columns.empty() || !element) return;
    const Ref<IHierStorage> columns = element->AddChild(key);
    for (const TColumn& c : grid.m_columns) {
        const Ref<IHierStorage> column = columns->AddChild("column");
        WriteTextAttr(column.Get(), "name", c.param, true);
        WriteTextAttr(column.Get(), "widgetname", c.widget, true);
    }
}

void THighScoresGridControl::ReleaseReferences()
{
    m_columns.clear();
    m_table.Reset();
    TControlWidget::ReleaseReferences();
}

void THighScoresGridControl::AddColumn(std::string_view param, std::string_view widget)
{
    m_columns.push_back({std::string(param), std::string(widget)});
}

void THighScoresGridControl::SetRecordTable(const TVariant& table)
{
    m_table = table.ObjectAs<IRecordTable>();
    // Set even when the same table comes in again, so assigning it once more repaints the current
    // records.
    SetNeedRedraw(true);
}

void THighScoresGridControl::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface || !m_table) return;
    const Ref<IRecordCollection> records = m_table->GetRecords();
    if (!records) return;
    const int32_t lastAdded = m_table->GetLastAddedIndex();
    for (const TColumn& column : m_columns) {
        const Ref<IWidget> stamp = GetChild(TVariant(column.widget));
        // A column whose child is not found is left out, and the other columns still draw.
        if (!stamp) continue;
        // Positions are summed in 64 bits and brought into the 32-bit range only at the draw call,
        // so a far row cannot overflow the sum.
        const int64_t left = int64_t{x} + RoundHalfEven(stamp->GetAnchorLeft());
        const int64_t top = int64_t{y} + RoundHalfEven(stamp->GetAnchorTop());
        for (int32_t i = 0; i < records->GetCount(); ++i) {
            const Ref<IRecord> record = records->GetRecord(TVariant(i));
            const Ref<IParamCollection> params = record ? record->GetParams() : nullptr;
            const Ref<IParam> param = params ? params->GetParam(TVariant(column.param)) : nullptr;
            if (!param) continue;
            const TVariant value = param->GetValue();
            // An empty value leaves a gap: the row comes from the record's index, so the records
            // below do not move up.
            if (value.IsEmptyOrNull() || value.ToText().empty()) continue;
            // The colour is set for every cell because the stamp keeps its properties between
            // draws; otherwise the selected colour would carry on into the rows after the last
            // added record.
            stamp->SetProperty("fillcolor",
                               TVariant(static_cast<int32_t>(i == lastAdded ? m_selectedColour : m_colour)));
            stamp->SetProperty("text_utf8", TVariant(value.ToText()));
            // With y 100, a stamp anchored at 5 and a row height of 20, record 3 is drawn at 165.
            stamp->Draw(surface, SaturatedInt32(left), SaturatedInt32(top + int64_t{m_rowHeight} * i));
        }
    }
}

} // namespace glint
