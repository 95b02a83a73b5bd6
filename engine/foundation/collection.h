// Keyed collections: ordered lists whose items are reached by position or by a text key that
// matches without regard to ASCII case. TBaseCollection holds the list; the four item kinds
// differ in what an item is; TCollection is the reference-counted base of every data-driven
// collection and answers ICollection.
//
// Keys are compared as ASCII-upper-cased texts, so two different keys never collide (keying by
// a 32-bit checksum of the folded key would take two keys with the same checksum as one).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/foundation/error.h"
#include "engine/foundation/object.h"
#include "engine/foundation/text.h"
#include "engine/foundation/variant.h"

namespace glint {

template <class Item>
class TBaseCollection {
public:
    TBaseCollection() = default;
    TBaseCollection(const TBaseCollection&) = delete;
    TBaseCollection& operator=(const TBaseCollection&) = delete;
    virtual ~TBaseCollection() { Clear(); }

    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // An integer variant addresses a position, a text variant a key; any other kind nothing.
    Item* GetItem(const TVariant& address)
    {
        if (address.IsInt()) return GetItemAt(address.Int());
        if (address.IsText()) return GetItemByKey(address.Text());
        return nullptr;
    }
    Item* GetItemAt(int position)
    {
        if (position < 0 || position >= GetCount()) return nullptr;
        return &m_entries[static_cast<std::size_t>(position)].item;
    }
    Item* GetItemByKey(std::string_view key)
    {
        const int at = IndexOf(key);
        return at < 0 ? nullptr : &m_entries[static_cast<std::size_t>(at)].item;
    }
    // The key an item was stored under, as given.
    const std::string& GetKeyAt(int position) const
    {
        static const std::string none;
        if (position < 0 || position >= GetCount()) return none;
        return m_entries[static_cast<std::size_t>(position)].key;
    }

    // Position -1 appends; otherwise the item goes before the item at that position (equal to
    // the count appends). Refused (nothing returned, the item dropped) when the key is present
    // or the position is outside -1..count. The last key is updated even when refused.
    Item* InsertItem(Item item, bool generateKey, std::string_view key, int position)
    {
        std::string usedKey;
        if (generateKey) {
            usedKey = GenerateKey();
        } else {
            usedKey = std::string(key);
            if (CompareTextAscii(m_lastKey, usedKey) < 0) m_lastKey = usedKey;
        }
        if (position < -1 || position > GetCount()) return nullptr;
        std::string folded = UpperAscii(usedKey);
        if (Index().count(folded) != 0) return nullptr;
        const std::size_t at = position < 0 ? m_entries.size() : static_cast<std::size_t>(position);
        if (at == m_entries.size()) {
            m_index.emplace(folded, at);
        } else {
            m_indexValid = false;
        }
        auto inserted = m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at),
                                         Entry{std::move(usedKey), std::move(folded), std::move(item)});
        return &inserted->item;
    }

    // "!" first; then the last key's last character raised by one, or "!" appended after "Z".
    std::string GenerateKey()
    {
        if (m_lastKey.empty()) {
            // NOTE: assign(count, char), not = "!": g++ 12 at -O2 reports a bogus overlap
            // (-Wrestrict) for the literal assignment once this is inlined.
            m_lastKey.assign(1, '!');
        } else {
            const unsigned char last = static_cast<unsigned char>(m_lastKey.back());
            // NOTE: a last byte of 255 cannot be raised; it is treated like "Z".
            if (last == 'Z' || last == 255) m_lastKey += '!';
            else m_lastKey.back() = static_cast<char>(last + 1);
        }
        return m_lastKey;
    }

    int IndexOf(std::string_view key) const
    {
        const auto& index = Index();
        const auto found = index.find(UpperAscii(key));
        return found == index.end() ? -1 : static_cast<int>(found->second);
    }
    bool Contains(std::string_view key) const { return IndexOf(key) >= 0; }

    // Target: a position (integer) or the key of another item (text; absent appends). The item
    // is taken out and inserted again at the target computed before the removal.
    bool MoveItem(std::string_view key, const TVariant& target, bool generateKey)
    {
        int to;
        if (target.IsInt()) to = target.Int();
        else if (target.IsText()) to = IndexOf(target.Text());
        else return false;
        const int from = IndexOf(key);
        if (from < 0) return false;
        Entry entry = TakeAt(from);
        if (to > GetCount()) to = -1; // beyond the end once the item is out: append
        if (generateKey) {
            // A generated key can fold onto an explicit key given earlier; the item then keeps
            // its old key, which is free since the item itself was just taken out.
            std::string generated = GenerateKey();
            std::string folded = UpperAscii(generated);
            if (Index().count(folded) == 0) {
                entry.key = std::move(generated);
                entry.folded = std::move(folded);
            }
        }
        const std::size_t at = to < 0 ? m_entries.size() : static_cast<std::size_t>(to);
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        m_indexValid = false;
        return true;
    }

    // The item at the position under a new key (its place and the item stay), for an item whose
    // name changed. Refused (false, nothing changes) outside the list or when another item has
    // the key. The last key follows as for an insertion.
    bool RekeyAt(int position, std::string_view key)
    {
        if (position < 0 || position >= GetCount()) return false;
        std::string folded = UpperAscii(key);
        const int holder = IndexOf(key);
        if (holder >= 0 && holder != position) return false;
        if (CompareTextAscii(m_lastKey, key) < 0) m_lastKey = std::string(key);
        Entry& entry = m_entries[static_cast<std::size_t>(position)];
        if (m_indexValid) {
            m_index.erase(entry.folded);
            m_index.emplace(folded, static_cast<std::size_t>(position));
        }
        entry.key = std::string(key);
        entry.folded = std::move(folded);
        return true;
    }

    // A position outside the list deletes nothing; a key that is not present is an error.
    void Delete(const TVariant& address)
    {
        if (address.IsInt()) {
            if (address.Int() >= 0 && address.Int() < GetCount()) DeleteAt(address.Int());
        } else if (address.IsText()) {
            const int at = IndexOf(address.Text());
            if (at < 0) throw TEngineError("collection has no item with the key " + address.Text());
            DeleteAt(at);
        }
    }
    void DeleteAt(int position)
    {
        if (position < 0 || position >= GetCount()) return;
        // Taken out first, destroyed after: a destructor that looks at the list sees it whole.
        Entry gone = TakeAt(position);
    }

    // Items are destroyed from the last to the first, after the list is already empty.
    void Clear()
    {
        std::vector<Entry> gone;
        gone.swap(m_entries);
        m_index.clear();
        m_indexValid = true;
        while (!gone.empty()) gone.pop_back();
    }

protected:
    struct Entry {
        std::string key;
        std::string folded;
        Item item;
    };

    Entry TakeAt(int position)
    {
        const auto at = static_cast<std::size_t>(position);
        Entry entry = std::move(m_entries[at]);
        m_entries.erase(m_entries.begin() + position);
        if (m_indexValid) {
            if (at == m_entries.size()) m_index.erase(entry.folded);
            else m_indexValid = false;
        }
        return entry;
    }

private:
    // Rebuilt lazily after an insertion or removal that shifts positions.
    const std::unordered_map<std::string, std::size_t>& Index() const
    {
        if (!m_indexValid) {
            m_index.clear();
            for (std::size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].folded, i);
            m_indexValid = true;
        }
        return m_index;
    }

    std::vector<Entry> m_entries;
    mutable std::unordered_map<std::string, std::size_t> m_index;
    mutable bool m_indexValid = true;
    std::string m_lastKey;
};

// Raw pointers, not owned.
template <class T>
class TPointerCollection : public TBaseCollection<T*> {
public:
    T* Add(T* item, bool generateKey, std::string_view key, int position = -1)
    {
        T** stored = this->InsertItem(item, generateKey, key, position);
        return stored ? *stored : nullptr;
    }
    T* Get(const TVariant& address)
    {
        T** item = this->GetItem(address);
        return item ? *item : nullptr;
    }
};

// Owned objects, destroyed on removal.
template <class T>
class TObjectCollection : public TBaseCollection<std::unique_ptr<T>> {
public:
    T* Add(std::unique_ptr<T> item, bool generateKey, std::string_view key, int position = -1)
    {
        auto* stored = this->InsertItem(std::move(item), generateKey, key, position);
        return stored ? stored->get() : nullptr;
    }
    T* Get(const TVariant& address)
    {
        auto* item = this->GetItem(address);
        return item ? item->get() : nullptr;
    }
    T* GetAt(int position)
    {
        auto* item = this->GetItemAt(position);
        return item ? item->get() : nullptr;
    }
};

// Interface references, one held per item.
class TInterfaceCollection : public TBaseCollection<Ref<TAbstractObject>> {
public:
    // Takes one reference; a refused item is not kept (its reference is given back).
    // True when the item was inserted.
    bool Add(Ref<TAbstractObject> item, bool generateKey, std::string_view key, int position = -1)
    {
        return InsertItem(std::move(item), generateKey, key, position) != nullptr;
    }
    TAbstractObject* Get(const TVariant& address)
    {
        auto* item = GetItem(address);
        return item ? item->Get() : nullptr;
    }
    TAbstractObject* GetByIndex(int position)
    {
        auto* item = GetItemAt(position);
        return item ? item->Get() : nullptr;
    }
    TAbstractObject* GetByKey(std::string_view key)
    {
        auto* item = GetItemByKey(key);
        return item ? item->Get() : nullptr;
    }
    // The item as interface I; nothing when absent or when it does not answer I.
    template <class I>
    Ref<I> GetAs(const TVariant& address)
    {
        return Ref<I>(dynamic_cast<I*>(Get(address)));
    }
    template <class I>
    Ref<I> GetAsAt(int position)
    {
        return Ref<I>(dynamic_cast<I*>(GetByIndex(position)));
    }
};

// Copies of texts; Get answers "" when absent.
class TStringCollection : public TBaseCollection<std::string> {
public:
    const std::string* Add(std::string text, bool generateKey, std::string_view key, int position = -1)
    {
        return InsertItem(std::move(text), generateKey, key, position);
    }
    std::string Get(const TVariant& address)
    {
        const std::string* text = GetItem(address);
        return text ? *text : std::string();
    }
};

class ICollection : public virtual TAbstractObject {
public:
    virtual int GetCount() const = 0;
    virtual void Delete(const TVariant& address) = 0;
    virtual int IndexOf(std::string_view key) const = 0;
    virtual bool Contains(std::string_view key) const = 0;
    virtual void Clear() = 0;
};

// The reference-counted base of data-driven collections. Typed collections add their own Get
// and Add over Items(), keying each item by its name unless they say otherwise.
class TCollection : public virtual ICollection {
public:
    int GetCount() const override { return m_items.GetCount(); }
    void Delete(const TVariant& address) override { m_items.Delete(address); }
    int IndexOf(std::string_view key) const override { return m_items.IndexOf(key); }
    bool Contains(std::string_view key) const override { return m_items.Contains(key); }
    void Clear() override { m_items.Clear(); }

    TInterfaceCollection& Items() { return m_items; }
    const TInterfaceCollection& Items() const { return m_items; }

private:
    TInterfaceCollection m_items;
};

} // namespace glint
