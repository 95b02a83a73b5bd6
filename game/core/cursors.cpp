/*
 * Stores cursors with their widgets and hot spots, and switches which one is shown. A widget is
 * hidden as soon as a cursor receives it, and SelectCursor shows it when its cursor becomes
 * current. The collection holds the current cursor by a reference of its own beside the list, so
 * clearing has to drop both.
 */
#include "game/core/cursors.h"

#include <utility>

#include "engine/services/attributes.h"
#include "widgets/core/widget.h"

namespace glint {

// --- TCursor --------------------------------------------------------------------------------

void TCursor::Init()
{
    TPersistObject::Init();
    SetTagName("cursor");
}

void TCursor::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    m_hotSpot = {ReadIntAttr(element, "hotspotx", 0), ReadIntAttr(element, "hotspoty", 0)};
    // Goes through SetWidget so that a loaded widget starts hidden too.
    SetWidget(Query<IWidget>(CreateTypedFromChild(element, "widget", 0)));
}

void TCursor::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    // The two coordinates are written as a pair: a hot spot of 5, 0 writes both.
    const bool hasHotSpot = m_hotSpot.x != 0 || m_hotSpot.y != 0;
    WriteIntAttr(element, "hotspotx", m_hotSpot.x, hasHotSpot);
    WriteIntAttr(element, "hotspoty", m_hotSpot.y, hasHotSpot);
    if (m_widget) (void)SaveAsChild(m_widget.Get(), element, "widget");
}

void TCursor::SetWidget(Ref<IWidget> widget)
{
    m_widget = std::move(widget);
    if (m_widget) m_widget->SetVisible(false);
}

// --- TCursorCollection ----------------------------------------------------------------------

void TCursorCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("cursors", "cursor");
    SetItemClass<TCursor>();
}

void TCursorCollection::LoadFromStorage(IHierStorage* element)
{
    TStaticCreationPersistItemCollection::LoadFromStorage(element);
    m_defaultName = ReadTextAttr(element, "default_cursor_name", "");
}

void TCursorCollection::SaveToStorage(IHierStorage* element)
{
    TStaticCreationPersistItemCollection::SaveToStorage(element);
    WriteTextAttr(element, "default_cursor_name", m_defaultName, true);
}

void TCursorCollection::Clear()
{
    // Otherwise the current cursor would outlive its removal from the list and still be returned
    // as current.
    m_current.Reset();
    TStaticCreationPersistItemCollection::Clear();
}

void TCursorCollection::ReleaseReferences()
{
    // Each cursor lets go of its widget before the list is emptied, so a cursor still held
    // elsewhere no longer keeps its widget alive.
    for (int i = 0; i < GetCount(); ++i)
        if (Ref<ICursor> cursor = GetCursor(TVariant(i)))
            if (auto* persist = dynamic_cast<IHierPersistObject*>(cursor.Get())) persist->ReleaseReferences();
    Clear();
}

bool TCursorCollection::AddCursor(Ref<ICursor> cursor)
{
    if (!cursor) return false;
    // Read before the reference is moved into the item, after which the cursor can no longer be
    // asked.
    const std::string name = cursor->GetName();
    return Items().Add(Ref<TAbstractObject>(std::move(cursor)), false, name);
}

bool TCursorCollection::SelectCursor(std::string_view name)
{
    Ref<ICursor> next = GetCursor(TVariant(name));
    if (!next) return false;
    // Hiding comes before showing, so selecting the current cursor again leaves its widget
    // visible.
    if (m_current) {
        if (Ref<IWidget> widget = m_current->GetWidget()) {
            widget->SetVisible(false);
            // Its last rectangle is redrawn without it.
            widget->EndFrame(false, false);
        }
    }
    m_current = next;
    if (Ref<IWidget> widget = m_current->GetWidget()) widget->SetVisible(true);
    return true;
}

std::string TCursorCollection::GetDefaultCursorName()
{
    // The stored default is just a name and may match no cursor, so it is checked at each call.
    if (Contains(m_defaultName)) return m_defaultName;
    if (Ref<ICursor> first = GetCursor(TVariant(0))) return first->GetName();
    return {};
}

} // namespace glint
