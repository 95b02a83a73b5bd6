/*
 * Keeps a keyed list of widgets as two parallel sequences: the item list with the references and
 * keys, and m_widgets with the same widgets as borrowed IWidget pointers for quick walks.
 * InsertWidget, RemoveAt, Reorder and Clear change both together. On top of that,
 * TWidgetCollection hands its owner to children, places them by z and runs the per-frame passes.
 * Children may change the list while a pass calls them, so passes walk by index, hold a reference
 * to the current child and look its position up again before removing it.
 */
#include "widgets/core/widget_collection.h"

#include <algorithm>
#include <numeric>

#include "engine/foundation/log.h"
#include "engine/services/attributes.h"

namespace glint {

namespace {
constexpr std::string_view kTag = "widgets";
} // namespace

// --- TSimpleWidgetCollection --------------------------------------------------------------------

void TSimpleWidgetCollection::Init()
{
    TTypedCreationPersistItemCollection::Init();
    SetTagNames("widgets", "widget");
}

int TSimpleWidgetCollection::PositionOf(const IWidget* widget) const
{
    const auto found = std::find(m_widgets.begin(), m_widgets.end(), widget);
    return found == m_widgets.end() ? -1 : static_cast<int>(found - m_widgets.begin());
}

Ref<IWidget> TSimpleWidgetCollection::GetWidget(const TVariant& key)
{
    if (key.IsInt()) return GetWidgetByIndex(key.Int());
    if (key.IsText()) return GetWidgetByName(key.Text());
    return nullptr;
}

Ref<IWidget> TSimpleWidgetCollection::GetWidgetByIndex(int index) { return Ref<IWidget>(At(index)); }

Ref<IWidget> TSimpleWidgetCollection::GetWidgetByName(std::string_view name)
{
    return Ref<IWidget>(At(IndexOf(name)));
}

bool TSimpleWidgetCollection::AddWidget(Ref<IWidget> widget)
{
    if (!widget) return false;
    const std::string name = widget->GetName();
    return InsertWidget(std::move(widget), name, -1);
}

bool TSimpleWidgetCollection::AddWidgetAs(Ref<IWidget> widget, std::string_view name)
{
    if (!widget) return false;
    return InsertWidget(std::move(widget), name, -1);
}

bool TSimpleWidgetCollection::InsertWidget(Ref<IWidget> widget, std::string_view key, int position)
{
    if (Contains(key)) {
        LogError(kTag, "widget \"" + std::string(key) + "\" is refused: a sibling has that name");
        return false;
    }
    IWidget* raw = widget.Get();
    const int at = position < 0 ? GetCount() : position;
    // The item list may still refuse, so it goes first: m_widgets takes the pointer only after a
    // success, which keeps index i the same widget in both.
    if (!Items().Add(Ref<TAbstractObject>(static_cast<TAbstractObject*>(raw)), false, key, at)) return false;
    m_widgets.insert(m_widgets.begin() + at, raw);
    return true;
}

void TSimpleWidgetCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount()) return;
    // The borrowed pointer goes before the reference, so m_widgets does not hold a widget the list
    // has already let go. Positions out of range, such as the -1 of PositionOf, are ignored above.
    m_widgets.erase(m_widgets.begin() + index);
    Items().DeleteAt(index);
}

// Copies references, keys and pointers out in the new order, then rebuilds the list. Items A, B, C
// with order {2, 0, 1} become C, A, B. The order must name each position once: a position left out
// drops its widget.
void TSimpleWidgetCollection::Reorder(const std::vector<int>& order)
{
    std::vector<Ref<TAbstractObject>> items;
    std::vector<std::string> keys;
    items.reserve(order.size());
    keys.reserve(order.size());
    for (const int from : order) {
        items.emplace_back(Items().GetByIndex(from));
        keys.push_back(Items().GetKeyAt(from));
    }
    std::vector<IWidget*> widgets;
    widgets.reserve(order.size());
    for (const int from : order) widgets.push_back(m_widgets[static_cast<std::size_t>(from)]);
    // The references above keep every item alive while the list is rebuilt.
    Items().Clear();
    for (std::size_t i = 0; i < items.size(); ++i) (void)Items().Add(items[i], false, keys[i]);
    m_widgets = std::move(widgets);
}

void TSimpleWidgetCollection::Delete(const TVariant& address)
{
    if (address.IsInt()) {
        RemoveAt(address.Int());
    } else if (address.IsText()) {
        const int at = IndexOf(address.Text());
        if (at < 0) TTypedCreationPersistItemCollection::Delete(address); // the list's own error
        RemoveAt(at);
    }
}

void TSimpleWidgetCollection::Clear()
{
    m_widgets.clear();
    TTypedCreationPersistItemCollection::Clear();
}

void TSimpleWidgetCollection::LoadItem(IHierStorage* element)
{
    Ref<TAbstractObject> object = CreateItem(element);
    if (!dynamic_cast<IWidget*>(object.Get())) {
        LogError(kTag, "widget \"" + ReadTextAttr(element, "name", "") + "\": \"" + ReadTextAttr(element, "type", "") +
                           "\" is not a widget kind");
        return;
    }
    // Loaded before it is added: AddItem leads to AddWidget, which reads the name for the key and,
    // in TWidgetCollection, the z for the position.
    if (auto* persist = dynamic_cast<IHierPersist*>(object.Get())) persist->Load(element);
    AddItem(object);
}

void TSimpleWidgetCollection::AddItem(const Ref<TAbstractObject>& object)
{
    (void)AddWidget(Query<IWidget>(object));
}

// --- TWidgetCollection ------------------------------------------------------------------------

bool TWidgetCollection::AddWidget(Ref<IWidget> widget)
{
    // Set before the checks, so even a refused widget costs a running update pass one more round.
    // That round is harmless, since children already updated are skipped.
    m_restart = true;
    if (!widget) return false;
    const std::string name = widget->GetName();
    if (Contains(name)) {
        LogError(kTag, "widget \"" + name + "\" is refused: a sibling has that name");
        return false;
    }
    if (widget->GetOwner() != m_owner) {
        if (widget->GetOwner()) widget->Detach();
        widget->SetOwner(m_owner);
    }
    widget->EndFrame(false, true);
    m_changed = true;
    int position = -1;
    if (m_sortByZ) {
        const int32_t z = widget->GetZ();
        position = 0;
        // Looks from the end for a sibling whose z is not above the new one, which relies on
        // ascending order. With z values 0, 5, 5, 9 a new 5 passes the 9, stops at index 2 and
        // goes to position 3; a new -1 finds none and goes to 0.
        for (int i = GetCount() - 1; i >= 0; --i) {
            if (At(i)->GetZ() <= z) {
                position = i + 1;
                break;
            }
        }
    }
    return InsertWidget(std::move(widget), name, position);
}

bool TWidgetCollection::AddWidgetAs(Ref<IWidget> widget, std::string_view name)
{
    m_restart = true;
    return TSimpleWidgetCollection::AddWidgetAs(std::move(widget), name);
}

void TWidgetCollection::Delete(const TVariant& address)
{
    m_restart = true;
    int at = -1;
    if (address.IsInt()) at = address.Int();
    else if (address.IsText()) at = IndexOf(address.Text());
    if (at < 0 || at >= GetCount()) {
        TSimpleWidgetCollection::Delete(address);
        return;
    }
    const Ref<IWidget> widget(At(at));
    if (widget->GetOwner()) {
        // The report travels through the owner link, so it comes before Detach. A widget without
        // owner has nowhere to report and is just removed.
        widget->EndFrame(true, false);
        m_changed = true;
        widget->Detach();
    }
    // Found again: the report and the detaching may have changed the list.
    RemoveAt(PositionOf(widget.Get()));
}

void TWidgetCollection::Clear()
{
    m_restart = true;
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (i < GetCount()) Delete(TVariant(i));
    }
}

void TWidgetCollection::SortByZ()
{
    const std::vector<IWidget*>& widgets = Widgets();
    bool sorted = true;
    for (std::size_t i = 1; i < widgets.size() && sorted; ++i) sorted = widgets[i - 1]->GetZ() <= widgets[i]->GetZ();
    if (sorted) return;
    std::vector<int> order(widgets.size());
    std::iota(order.begin(), order.end(), 0);
    // z is read once per child so that the comparisons work on fixed values. For z 3, 1, 3 the
    // order becomes {1, 0, 2}: the two 3s keep their sequence.
    std::vector<int32_t> z(widgets.size());
    for (std::size_t i = 0; i < widgets.size(); ++i) z[i] = widgets[i]->GetZ();
    // Stable, as passes that move a smaller z in front of its neighbour leave equal ones be.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return z[static_cast<std::size_t>(a)] < z[static_cast<std::size_t>(b)];
    });
    Reorder(order);
}

void TWidgetCollection::UpdateWidgets(int32_t dt)
{
    const Ref<TWidgetCollection> self(this); // a child may let the container go
    m_changed = false;
    m_restart = true;
    // A deletion shifts later children down, past the running index. If A of A, B deletes itself,
    // B moves to index 0 while i goes on to 1, and the round ends without B; m_restart then brings
    // another round that advances B. The updated flag keeps A's like from advancing twice.
    while (m_restart) {
        m_restart = false;
        // The count is read at every step: children add and delete siblings as they advance.
        for (int i = 0; i < GetCount(); ++i) {
            IWidget* widget = At(i);
            if (widget->GetPaused() || widget->GetDead() || widget->GetUpdated()) continue;
            const Ref<IWidget> held(widget);
            widget->Advance(dt);
        }
    }
}

void TWidgetCollection::RemoveDead()
{
    const Ref<TWidgetCollection> self(this);
    for (int i = GetCount() - 1; i >= 0; --i) {
        // Reporting and detaching one child may take siblings out of the list too, so the index is
        // checked against the current count.
        if (i >= GetCount()) continue;
        IWidget* widget = At(i);
        if (!widget->GetDead()) continue;
        const Ref<IWidget> held(widget);
        widget->EndFrame(true, false);
        widget->Detach();
        RemoveAt(PositionOf(widget));
        m_changed = true;
        m_restart = true;
    }
}

void TWidgetCollection::SetPropertyAll(std::string_view name, const TVariant& value)
{
    const Ref<TWidgetCollection> self(this);
    for (int i = 0; i < GetCount(); ++i) {
        const Ref<IWidget> widget(At(i));
        widget->SetProperty(name, value);
    }
}

void TWidgetCollection::EndFrame(bool forceOld, bool forceNew)
{
    const Ref<TWidgetCollection> self(this);
    for (int i = 0; i < GetCount(); ++i) {
        IWidget* widget = At(i);
        // Cleared before the visibility test, so that hidden children can advance in the next
        // frame too.
        widget->SetUpdated(false);
        // A child hidden since the last report still has its old rectangle to report, so
        // WasVisible counts as well.
        if (!widget->GetVisible() && !widget->WasVisible()) continue;
        const Ref<IWidget> held(widget);
        widget->EndFrame(forceOld, forceNew);
        if (widget->GetInvalidated()) m_changed = true;
    }
}

void TWidgetCollection::SetOwner(IWidgetOwner* owner)
{
    const Ref<TWidgetCollection> self(this);
    m_owner = owner;
    for (int i = 0; i < GetCount(); ++i) {
        const Ref<IWidget> widget(At(i));
        widget->SetOwner(owner);
    }
}

void TWidgetCollection::DetachAll()
{
    const Ref<TWidgetCollection> self(this);
    // Cleared before the walk, so that a child added meanwhile is not given the old owner. The
    // children stay in the list; only their links are broken.
    m_owner = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const Ref<IWidget> widget(At(i));
        widget->Detach();
    }
}

} // namespace glint
