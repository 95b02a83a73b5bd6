// Named, persistent and property objects, and the persistent collections: the base classes of
// everything a data file describes. An object loads itself from one storage element and saves
// itself back into one, with the common attributes "name", "type", "template" and
// "_outstorage".
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/registry.h"
#include "engine/foundation/variant.h"
#include "engine/storage/hier_storage.h"

namespace glint {

class IHierPersistObject : public virtual IHierPersist {
public:
    // Saves into the element; true.
    virtual bool TrySaveToStorage(IHierStorage* element) = 0;
    // Whether the object is written when its container saves.
    virtual bool GetStored() = 0;
    virtual void SetStored(bool stored) = 0;
    // Lets owners break reference cycles before they release the object.
    virtual void ReleaseReferences() = 0;
};

class IPropertyObject : public virtual INamedObject {
public:
    // Names the class does not answer, and values that do not convert, are ignored.
    virtual void SetProperty(std::string_view name, const TVariant& value) = 0;
    // Null for a name nobody answers.
    virtual TVariant GetProperty(std::string_view name) = 0;
    // GetProperty, or the default when that is null or empty.
    TVariant GetPropertyDef(std::string_view name, const TVariant& defaultValue);
};

class TNamedObject : public virtual INamedObject {
public:
    std::string GetName() const override { return m_name; }
    void SetName(const std::string& name) override { m_name = name; }

private:
    std::string m_name;
};

// The storage spec and template flag that objects and collections share, with the common
// part of Load and Save.
class TPersistHeader {
public:
    void SetStorageSpec(std::string spec) { m_storageSpec = std::move(spec); }
    bool GetTemplate() const { return m_template; }

    // Reads "_outstorage" and "template" from the element.
    void LoadHeader(IHierStorage* element);
    // Saves through saveInto: into the element itself without a storage spec; else into a new
    // storage whose template differences go into the element, or which is written to the
    // spec's file. Then "template" and "_outstorage" when they are set.
    template <class SaveInto>
    void SaveWith(IHierStorage* element, SaveInto&& saveInto);

private:
    void SaveThroughSpec(IHierStorage* element, IHierStorage* saved);
    Ref<IHierStorageRoot> NewRootLike(IHierStorage* element);
    void WriteHeader(IHierStorage* element);

    std::string m_storageSpec;
    bool m_template = false;
};

class TPersistObject : public TNamedObject, public virtual IHierPersistObject, public TPersistHeader {
public:
    void Init() override;

    void Load(IHierStorage* element) override;
    void Save(IHierStorage* element) override;
    std::string GetTagName() override { return m_tagName; }
    bool TrySaveToStorage(IHierStorage* element) override;
    bool GetStored() override { return m_stored; }
    void SetStored(bool stored) override { m_stored = stored; }
    void ReleaseReferences() override {}

    const std::string& GetTypeKey() const { return m_typeKey; }

    // Base: the name. Subclasses read their own attributes and children after calling it.
    virtual void LoadFromStorage(IHierStorage* element);
    // Base: "name" when not empty, "type" when the class is registered.
    virtual void SaveToStorage(IHierStorage* element);

protected:
    void SetTagName(std::string tagName) { m_tagName = std::move(tagName); }

private:
    bool m_stored = true;
    std::string m_tagName;
    std::string m_typeKey;
};

class TPropertyObject : public TPersistObject, public virtual IPropertyObject {
public:
    void SetProperty(std::string_view name, const TVariant& value) override;
    TVariant GetProperty(std::string_view name) override;
};

// A collection that loads and saves itself as its tag with one child element per item.
class TPersistCollection : public TCollection, public virtual IHierPersistObject, public TPersistHeader {
public:
    void Load(IHierStorage* element) override;
    void Save(IHierStorage* element) override;
    std::string GetTagName() override { return m_tagName; }
    bool TrySaveToStorage(IHierStorage* element) override;
    bool GetStored() override { return m_stored; }
    void SetStored(bool stored) override { m_stored = stored; }
    void ReleaseReferences() override { Clear(); }

    virtual void LoadItem(IHierStorage* element);
    // False leaves no element behind for the item.
    virtual bool SaveItem(TAbstractObject* item, IHierStorage* element);
    virtual void LoadFromStorage(IHierStorage* element);
    virtual void SaveToStorage(IHierStorage* element);

protected:
    void SetTagNames(std::string tagName, std::string itemTag);

private:
    bool m_stored = true;
    std::string m_tagName;
    std::string m_itemTag;
};

// A persistent collection whose items are persistent objects.
class TPersistItemCollection : public TPersistCollection {
protected:
    virtual Ref<TAbstractObject> CreateItem(IHierStorage* element);
    virtual void AddItem(const Ref<TAbstractObject>& object);
    void LoadItem(IHierStorage* element) override;
    bool SaveItem(TAbstractObject* item, IHierStorage* element) override;
    // Adds under the object's name (the rule of the collections below).
    void AddByName(const Ref<TAbstractObject>& object);
};

// Items all of one class, constructed with an empty init string.
class TStaticCreationPersistItemCollection : public TPersistItemCollection {
protected:
    Ref<TAbstractObject> CreateItem(IHierStorage* element) override;
    void AddItem(const Ref<TAbstractObject>& object) override { AddByName(object); }
    template <class T>
    void SetItemClass()
    {
        m_itemFactory = [] { return Ref<TAbstractObject>(new T()); };
    }

private:
    ClassFactory m_itemFactory = nullptr;
};

// Items created from each element's "type" and named by its "name".
class TTypedCreationPersistItemCollection : public TPersistItemCollection {
protected:
    Ref<TAbstractObject> CreateItem(IHierStorage* element) override;
    void AddItem(const Ref<TAbstractObject>& object) override { AddByName(object); }
};

// Creation and loading routines.

// CreateByTypeString; nothing when the key is unknown or the object is not named. A non-empty
// name is set.
Ref<INamedObject> CreateNamedObject(std::string_view typeString, std::string_view name);
bool LoadFromElement(TAbstractObject* object, IHierStorage* element);
// An empty tag means the object's own tag name.
bool LoadFromChild(TAbstractObject* object, IHierStorage* storage, std::string_view tag, int index);
Ref<TAbstractObject> CreateAndLoadChild(ClassFactory cls, IHierStorage* storage, std::string_view tag,
                                        int index);
Ref<TAbstractObject> CreateTypedFromElement(IHierStorage* element);
Ref<TAbstractObject> CreateTypedFromChild(IHierStorage* storage, std::string_view tag, int index);
bool SaveToElement(TAbstractObject* object, IHierStorage* element);
bool SaveAsChild(TAbstractObject* object, IHierStorage* storage, std::string_view tag);

template <class SaveInto>
void TPersistHeader::SaveWith(IHierStorage* element, SaveInto&& saveInto)
{
    if (!element) return;
    if (m_storageSpec.empty()) {
        saveInto(element);
    } else {
        Ref<IHierStorageRoot> root = NewRootLike(element);
        Ref<IHierStorage> saved = Query<IHierStorage>(root);
        if (saved) {
            saveInto(saved.Get());
            SaveThroughSpec(element, saved.Get());
        }
    }
    WriteHeader(element);
}

} // namespace glint
