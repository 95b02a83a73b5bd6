// The collections containers keep their children in: TSimpleWidgetCollection, the plain keyed
// list ("widgets" of "widget" elements, each created by its "type"), and TWidgetCollection,
// which adds the owner given to every child, the z order and the two per-frame passes.
#pragma once

#include <string_view>
#include <vector>

#include "engine/services/persist.h"
#include "widgets/core/widget.h"

namespace glint {

class TSimpleWidgetCollection : public TTypedCreationPersistItemCollection,
                                public virtual ISimpleWidgetCollection {
public:
    void Init() override;

    void Delete(const TVariant& address) override;
    void Clear() override;

    Ref<IWidget> GetWidget(const TVariant& key) override;
    Ref<IWidget> GetWidgetByIndex(int index) override;
    Ref<IWidget> GetWidgetByName(std::string_view name) override;
    [[nodiscard]] bool AddWidget(Ref<IWidget> widget) override;
    [[nodiscard]] bool AddWidgetAs(Ref<IWidget> widget, std::string_view name) override;

    // Borrowed: valid while the widget is in the collection. Nothing outside 0..count-1.
    IWidget* At(int index) const
    {
        return index < 0 || index >= static_cast<int>(m_widgets.size()) ? nullptr
                                                                          : m_widgets[static_cast<std::size_t>(index)];
    }
    // The items as widgets, in order. NOTE: a reference into the list: walks that may change
    // it go by index.
    const std::vector<IWidget*>& Widgets() const { return m_widgets; }

protected:
    // Each loaded element: refused with a log line unless it is a widget.
    void LoadItem(IHierStorage* element) override;
    void AddItem(const Ref<TAbstractObject>& object) override;
    // Under the key at the position (-1 appends); false, with a log line, when it is taken.
    bool InsertWidget(Ref<IWidget> widget, std::string_view key, int position);
    void RemoveAt(int index);
    // The position of the widget in the list; -1 when it is not there.
    int PositionOf(const IWidget* widget) const;
    // The items in a new order: order[i] is the old position of the new i-th item.
    void Reorder(const std::vector<int>& order);

private:
    // The items as widgets, parallel to Items(): the passes walk this instead of asking every
    // item for the interface again.
    std::vector<IWidget*> m_widgets;
};

class TWidgetCollection : public TSimpleWidgetCollection, public virtual IWidgetCollection {
public:
    // Deleting reports the widget's old rectangle and detaches it first.
    void Delete(const TVariant& address) override;
    // From the last item to the first.
    void Clear() override;

    // The name is checked before the widget is touched: a refused widget keeps its owner.
    // Otherwise the widget gets the collection's owner, reports at once and goes behind the
    // last sibling whose z is not greater than its own.
    [[nodiscard]] bool AddWidget(Ref<IWidget> widget) override;
    // Appended as it is, under the name.
    [[nodiscard]] bool AddWidgetAs(Ref<IWidget> widget, std::string_view name) override;

    bool GetSortByZ() const override { return m_sortByZ; }
    void SetSortByZ(bool sortByZ) override { m_sortByZ = sortByZ; }
    void SortByZ() override;
    void UpdateWidgets(int32_t dt) override;
    void RemoveDead() override;
    void SetPropertyAll(std::string_view name, const TVariant& value) override;
    void EndFrame(bool forceOld, bool forceNew) override;
    void SetOwner(IWidgetOwner* owner) override;
    void DetachAll() override;
    bool GetChanged() const override { return m_changed; }

private:
    bool m_sortByZ = true;
    IWidgetOwner* m_owner = nullptr; // not owned: the container
    bool m_changed = false;
    bool m_restart = false; // the list changed during the update pass
};

} // namespace glint
