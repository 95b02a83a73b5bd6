// Cursors: widgets the game draws at the pointer position in place of the system cursor, each
// with the hot spot that lies on the pointer, one of them current; screens select theirs by
// name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/services/persist.h"
#include "engine/surface/rect.h"

namespace glint {

class IWidget;

class ICursor : public virtual INamedObject {
public:
    // Nothing for a cursor without a look.
    virtual Ref<IWidget> GetWidget() = 0;
    // Keeps the widget and hides it: only the current cursor's widget is shown.
    virtual void SetWidget(Ref<IWidget> widget) = 0;
    // The point of the cursor's picture that lies on the pointer.
    virtual TPoint GetHotSpot() = 0;
    virtual void SetHotSpot(TPoint hotSpot) = 0;
};

class ICursorCollection : public virtual ICollection {
public:
    // By position (integer) or name (text); nothing when absent.
    virtual Ref<ICursor> GetCursor(const TVariant& key) = 0;
    // Under its name; false (not kept) when the name is taken.
    [[nodiscard]] virtual bool AddCursor(Ref<ICursor> cursor) = 0;
    // Nothing until a cursor was selected.
    virtual Ref<ICursor> GetCurrentCursor() = 0;
    // False, and the current cursor stays, for a name no cursor has. Otherwise the old
    // current widget is hidden and reports its last rectangle, the named one is shown.
    virtual bool SelectCursor(std::string_view name) = 0;
    // The default cursor's name when such a cursor exists, else the first cursor's, else "".
    virtual std::string GetDefaultCursorName() = 0;
};

// Element "cursor": "hotspotx", "hotspoty" (0; written unless both are 0) and the child
// "widget", created by its "type".
class TCursor : public TPersistObject, public virtual ICursor {
public:
    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void ReleaseReferences() override { m_widget.Reset(); }

    Ref<IWidget> GetWidget() override { return m_widget; }
    void SetWidget(Ref<IWidget> widget) override;
    TPoint GetHotSpot() override { return m_hotSpot; }
    void SetHotSpot(TPoint hotSpot) override { m_hotSpot = hotSpot; }

private:
    TPoint m_hotSpot;
    Ref<IWidget> m_widget;
};

// "cursors" of "cursor" elements, keyed by name, with the attribute "default_cursor_name"
// (always written).
class TCursorCollection : public TStaticCreationPersistItemCollection, public virtual ICursorCollection {
public:
    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void Clear() override;
    void ReleaseReferences() override;

    Ref<ICursor> GetCursor(const TVariant& key) override { return Items().GetAs<ICursor>(key); }
    [[nodiscard]] bool AddCursor(Ref<ICursor> cursor) override;
    Ref<ICursor> GetCurrentCursor() override { return m_current; }
    bool SelectCursor(std::string_view name) override;
    std::string GetDefaultCursorName() override;

    void SetDefaultCursorName(std::string name) { m_defaultName = std::move(name); }

private:
    std::string m_defaultName;
    Ref<ICursor> m_current;
};

} // namespace glint
