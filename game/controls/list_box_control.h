// TListBoxControl ("ListBoxControl"): a scrolling list of texts (the player list). Its looks are
// children found by name: "image_contentbox" (the rows' area), "image_selectedbackground" (the
// selected row's background), "text" (a text widget stamped once per shown row) and the scroll
// buttons "button_up" and "button_down", which report to the list box itself. A row chosen by a
// release over it or by a key reports event 5, a double click on a row event 6.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "game/controls/control_widget.h"
#include "widgets/core/window.h"

namespace glint {

class IListBoxControl : public virtual IWidget {
public:
    // By index (integer) or key (text); "" when there is no such row.
    virtual std::string GetString(const TVariant& key) = 0;
    // Under the key, or a generated one when the key is empty; the key used ("" when refused:
    // the key is taken).
    virtual std::string AddString(std::string_view text, std::string_view key) = 0;
    // By index (integer) or key (text); any other kind of key names row 0.
    virtual void DeleteString(const TVariant& key) = 0;
    virtual void ClearStrings() = 0;
    // An index outside the rows is ignored.
    virtual void SetSelectedIndex(int32_t index) = 0;
    // -1 for none.
    virtual int32_t GetSelectedIndex() = 0;
};

class TListBoxControl : public TControlWidget, public virtual IListBoxControl, public virtual IEventHandler {
public:
    static constexpr std::string_view kTypeKey = "ListBoxControl";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Init() override;

    // Set, visible and enabled.
    bool GetTabStop() const override;
    // The children, then one stamp of "text" per shown row.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    bool MouseUp(TPoint point, uintptr_t keys, int button) override;
    bool MouseDoubleClick(TPoint point, uintptr_t keys, int button) override;
    bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) override;

    // --- IListBoxControl
    std::string GetString(const TVariant& key) override;
    std::string AddString(std::string_view text, std::string_view key) override;
    void DeleteString(const TVariant& key) override;
    void ClearStrings() override;
    void SetSelectedIndex(int32_t index) override;
    int32_t GetSelectedIndex() override { return m_selected; }

    // --- IEventHandler, for the scroll buttons (GetEngine as the widget owner answers it).
    // The children report here.
    IEventHandler* GetEventHandler() override { return this; }
    IEngine* GetEngine() override { return TControlWidget::GetEngine(); }
    // A sender named "button_up" scrolls up a row, one named "button_down" down a row.
    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;
    // The owner's event handler's.
    IGameScreenOwner* GetGameScreenOwner() override;

    int32_t GetCount() const { return m_rows.GetCount(); }
    int32_t GetTopRow() const { return m_firstRow; }
    void SetTopRow(int32_t row);
    int32_t GetVisibleRows() const { return m_visibleRows; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    // The row under the point (owner coordinates), not tested against the rows' count; -1 off
    // the rows' area (and always while a row has no height).
    int32_t RowAt(TPoint point);

protected:
    // The stamp, the selected background, and the content box's offsets and rows.
    void AttachParts() override;
    void DropParts() override;

private:
    static void LoadRowHeight(TListBoxControl& list, IHierStorage* element, std::string_view key);
    static void SaveRowHeight(TListBoxControl& list, IHierStorage* element, std::string_view key);
    void UpdateScrollButtons();

    TStringCollection m_rows;
    int32_t m_firstRow = 0;
    int32_t m_selected = -1;
    int32_t m_rowHeight = 0;
    uint32_t m_colour = 0;
    uint32_t m_selectedColour = 0;
    int32_t m_contentLeft = 0;
    int32_t m_contentTop = 0;
    int32_t m_visibleRows = 0;
    Ref<IWidget> m_selectedBackground;
    Ref<IWidget> m_stamp;
};

} // namespace glint
