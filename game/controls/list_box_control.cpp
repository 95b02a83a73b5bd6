/*
 * Keeps texts in a keyed collection and shows a window of them, m_visibleRows long from
 * m_firstRow, by drawing one text child again for each row. The loaded row height must be in place
 * before AttachParts, which derives from it the number of rows that Draw, RowAt and the scrolling
 * share. Buttons and keys move the window through SetTopRow and then call UpdateScrollButtons,
 * which pulls it back from past the end and sets which buttons are enabled. Adding and removing
 * rows end in the same call. Keys and the mouse change the selection through SetSelectedIndex,
 * then notify with an event.
 */
#include "game/controls/list_box_control.h"

#include <algorithm>

#include "engine/core/messages.h"
#include "engine/foundation/convert.h"
#include "engine/services/attributes.h"
#include "widgets/core/widget_events.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TListBoxControl::ClassProperties()
{
    using W = TListBoxControl;
    using When = TSaveWhen;
    // Built once, on the first call, and chained to the base class's table. These entries have no
    // getter or setter, only storage; "rowheight" needs functions because its default depends on
    // the control's height.
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "rowheight", TStoreFunctions<W>{&W::LoadRowHeight, &W::SaveRowHeight}},
            {{}, nullptr, nullptr, "color", &W::m_colour, When::kAlways, 0},
            {{}, nullptr, nullptr, "selectedcolor", &W::m_selectedColour, When::kAlways, 0},
        });
    return table;
}

void TListBoxControl::LoadRowHeight(TListBoxControl& list, IHierStorage* element, std::string_view key)
{
    // The control's own rows load first: its height is known here.
    list.m_rowHeight = ReadIntAttr(element, key, list.GetHeight() / 10);
}

void TListBoxControl::SaveRowHeight(TListBoxControl& list, IHierStorage* element, std::string_view key)
{
    WriteIntAttr(element, key, list.m_rowHeight, true);
}

void TListBoxControl::Init()
{
    TControlWidget::Init();
    m_rows.Clear();
    m_firstRow = 0;
    m_selected = -1;
}

void TListBoxControl::AttachParts()
{
    // The parts are looked up once and held until DropParts. Without a content box the rows fill
    // the whole control from its top left corner.
    m_selectedBackground = GetChild(TVariant("image_selectedbackground"));
    m_stamp = GetChild(TVariant("text"));
    int32_t contentHeight = GetHeight();
    m_contentLeft = 0;
    m_contentTop = 0;
    if (const Ref<IWidget> content = GetChild(TVariant("image_contentbox"))) {
        m_contentLeft = RoundHalfEven(content->GetLeft());
        m_contentTop = RoundHalfEven(content->GetTop());
        contentHeight = content->GetHeight();
    }
    // A row without height (a list under 10 pixels without "rowheight") shows no row.
    m_visibleRows = m_rowHeight > 0 ? contentHeight / m_rowHeight : 0;
}

void TListBoxControl::DropParts()
{
    m_selectedBackground.Reset();
    m_stamp.Reset();
}

bool TListBoxControl::GetTabStop() const { return TControlWidget::GetTabStop() && GetVisible() && GetEnabled(); }

IGameScreenOwner* TListBoxControl::GetGameScreenOwner()
{
    // This asks the owner's handler. GetEventHandler() returns the list box itself, so going
    // through it would call this method again without end.
    IEventHandler* handler = EventHandler();
    return handler ? handler->GetGameScreenOwner() : nullptr;
}

void TListBoxControl::OnWidgetEvent(IWidget* sender, int32_t, int32_t)
{
    if (!sender) return;
    // The sender's name alone decides; the event code is not looked at. Scrolling down past the
    // end is undone by UpdateScrollButtons below.
    if (sender->GetName() == "button_up") SetTopRow(m_firstRow - 1);
    else if (sender->GetName() == "button_down") SetTopRow(m_firstRow + 1);
    else return;
    UpdateScrollButtons();
}

std::string TListBoxControl::GetString(const TVariant& key) { return m_rows.Get(key); }

std::string TListBoxControl::AddString(std::string_view text, std::string_view key)
{
    std::string used;
    if (key.empty()) {
        const int32_t before = m_rows.GetCount();
        // A new row goes to the end, so the count taken before the add is its index, and the
        // generated key is read back from there.
        if (m_rows.Add(std::string(text), true, {})) used = m_rows.GetKeyAt(before);
    } else if (m_rows.Add(std::string(text), false, key)) {
        used = std::string(key);
    }
    UpdateScrollButtons();
    return used;
}

void TListBoxControl::DeleteString(const TVariant& key)
{
    int32_t index = 0;
    if (key.IsInt()) index = key.Int();
    else if (key.IsText()) index = m_rows.IndexOf(key.Text());
    m_rows.Delete(TVariant(index));
    // When the selected row goes, the row that moves up into its index is selected, or the new
    // last one: deleting index 4 of 5 rows selects min(4, 3) = 3. If the index stays the same,
    // SetSelectedIndex asks for no redraw; UpdateScrollButtons does.
    if (index == m_selected) SetSelectedIndex(std::min(index, m_rows.GetCount() - 1));
    UpdateScrollButtons();
}

void TListBoxControl::ClearStrings()
{
    m_rows.Clear();
    UpdateScrollButtons();
    // Written directly, because SetSelectedIndex ignores -1.
    m_selected = -1;
}

void TListBoxControl::SetSelectedIndex(int32_t index)
{
    if (index < 0 || index >= m_rows.GetCount()) return;
    if (index != m_selected) SetNeedRedraw(true);
    m_selected = index;
}

void TListBoxControl::SetTopRow(int32_t row)
{
    if (row != m_firstRow) SetNeedRedraw(true);
    m_firstRow = row;
}

void TListBoxControl::UpdateScrollButtons()
{
    SetNeedRedraw(true);
    const int32_t count = m_rows.GetCount();
    // Keeps the last page full after rows are removed or the view runs past the end. With 12 rows,
    // 5 visible and a top row of 9, the top row becomes 7; "button_down" is then disabled, since 7
    // + 5 is not below 12. A list shorter than the view gives a negative difference, which max
    // turns into 0.
    if (count - m_visibleRows < m_firstRow) m_firstRow = std::max(0, count - m_visibleRows);
    if (const Ref<IWidget> up = GetChild(TVariant("button_up"))) up->SetEnabled(m_firstRow > 0);
    if (const Ref<IWidget> down = GetChild(TVariant("button_down")))
        down->SetEnabled(int64_t{m_firstRow} + m_visibleRows < count);
}

int32_t TListBoxControl::RowAt(TPoint point)
{
    if (m_rowHeight <= 0) return -1;
    // Widened to 64 bits so that subtracting far-off coordinates cannot overflow.
    const int64_t lx = int64_t{point.x} - RoundHalfEven(GetLeft());
    const int64_t ly = int64_t{point.y} - RoundHalfEven(GetTop());
    if (lx < m_contentLeft || ly < m_contentTop || ly > m_contentTop + int64_t{m_visibleRows} * m_rowHeight) return -1;
    // With a top row of 3, rows of 20 and a content top of 10, a point 55 below the control's top
    // gives 3 + 45 / 20 = row 5.
    return SaturatedInt32(std::max(m_firstRow, 0) + (ly - m_contentTop) / m_rowHeight);
}

bool TListBoxControl::MouseUp(TPoint point, uintptr_t, int)
{
    const int32_t row = RowAt(point);
    if (row < 0) return false;
    SetSelectedIndex(row);
    SendEvent(kEventListSelect);
    return true;
}

bool TListBoxControl::MouseDoubleClick(TPoint point, uintptr_t, int)
{
    if (RowAt(point) < 0) return false;
    // The event goes out without touching the selection.
    SendEvent(kEventListDoubleClick);
    return true;
}

bool TListBoxControl::KeyEvent(uint32_t message, uintptr_t key, intptr_t)
{
    if (!GetFocused() || message != WM_KEYDOWN) return false;
    const int32_t last = m_rows.GetCount() - 1;
    // With nothing selected (-1), Down goes to row 0 and End to the last row, while Up and Home do
    // nothing. In an empty list last is -1 too, so no key moves.
    int32_t next = m_selected;
    switch (key) {
    case VK_END:
        if (m_selected < last) next = last;
        break;
    case VK_HOME:
        if (m_selected >= 1) next = 0;
        break;
    case VK_UP:
        if (m_selected >= 1) next = m_selected - 1;
        break;
    case VK_DOWN:
        if (m_selected < last) next = m_selected + 1;
        break;
    default:
        break;
    }
    // A key that does not move the selection, such as Up on the first row, is reported as not
    // handled and sends no event.
    if (next == m_selected) return false;
    SetSelectedIndex(next);
    SendEvent(kEventListSelect);
    // The view follows the selection.
    if (m_selected < m_firstRow) SetTopRow(m_selected);
    else if (m_selected >= m_firstRow + m_visibleRows - 1) SetTopRow(m_selected - m_visibleRows + 1);
    UpdateScrollButtons();
    return true;
}

void TListBoxControl::Draw(ISurface* surface, int32_t x, int32_t y)
{
    TControlWidget::Draw(surface, x, y);
    if (!surface || !m_stamp) return;
    const Ref<IWidget> stamp = m_stamp; // held: a property write could reach the tree
    const int64_t bx = int64_t{x} + m_contentLeft;
    const int64_t by = int64_t{y} + m_contentTop;
    const int32_t from = std::max(m_firstRow, 0);
    // The last row drawn is the end of the view or of the list, whichever comes first. An empty
    // list gives -1, and the loop does not run.
    const int32_t to = static_cast<int32_t>(std::min<int64_t>(int64_t{m_firstRow} + m_visibleRows - 1, m_rows.GetCount() - 1));
    stamp->SetVisible(true);
    for (int32_t i = from; i <= to; ++i) {
        const int64_t rowTop = by + int64_t{i - m_firstRow} * m_rowHeight;
        if (i == m_selected) {
            stamp->SetProperty("fillcolor", TVariant(static_cast<int32_t>(m_selectedColour)));
            if (m_selectedBackground) {
                // Drawn before the stamp so that the text lies on top. It is made visible just for
                // this call, and its own anchor offset is added to the row's corner.
                m_selectedBackground->SetVisible(true);
                m_selectedBackground->Draw(surface,
                                           SaturatedInt32(RoundHalfEven(m_selectedBackground->GetAnchorLeft()) + bx),
                                           SaturatedInt32(RoundHalfEven(m_selectedBackground->GetAnchorTop()) + rowTop));
                m_selectedBackground->SetVisible(false);
            }
        } else {
            stamp->SetProperty("fillcolor", TVariant(static_cast<int32_t>(m_colour)));
        }
        stamp->SetProperty("text", TVariant(m_rows.Get(TVariant(i))));
        stamp->Draw(surface, SaturatedInt32(bx), SaturatedInt32(rowTop));
    }
    // Hidden again, or the base Draw would show the stamp as an ordinary child in the next frame.
    stamp->SetVisible(false);
}

} // namespace glint
