/*
 * Loads objects and collections from storage elements and writes them back. Load reads the shared
 * header attributes and then calls the virtual LoadFromStorage; Save goes through SaveWith, which
 * picks the target storage, lets SaveToStorage fill it and writes the header last. A collection
 * turns each child under its item tag into an item by way of LoadItem, CreateItem and AddItem, and
 * asks SaveItem for the way back. The free functions at the end find the persistence interface by
 * dynamic_cast and report failure as false or null.
 */
#include "engine/services/persist.h"

#include "engine/services/attributes.h"

namespace glint {

TVariant IPropertyObject::GetPropertyDef(std::string_view name, const TVariant& defaultValue)
{
    // A property that is present but empty also gives the default, so callers cannot tell it from
    // a missing one.
    TVariant value = GetProperty(name);
    return value.IsEmptyOrNull() ? defaultValue : value;
}

// --- TPersistHeader -------------------------------------------------------------------------

void TPersistHeader::LoadHeader(IHierStorage* element)
{
    m_storageSpec = ReadTextAttr(element, "_outstorage", "");
    m_template = ReadBoolAttr(element, "template", false);
}

Ref<IHierStorageRoot> TPersistHeader::NewRootLike(IHierStorage* element)
{
    // The new root is made under the element's own name, since it stands in for that element while
    // the object saves.
    return NewStorage(element->GetName());
}

void TPersistHeader::SaveThroughSpec(IHierStorage* element, IHierStorage* saved)
{
    // Without the template flag the whole saved storage goes to the spec, and the element itself
    // gets only what WriteHeader adds.
    if (!m_template) {
        WriteStorageSpec(saved, m_storageSpec);
        return;
    }
    // Only the root attributes that differ from the template file go into the element; a
    // missing template file, or a missing attribute in it, counts as "".
    std::string file = FindParam(m_storageSpec, "file").value_or("");
    // A template spec that names no file has nothing to compare with, so no attribute is copied.
    if (file.empty()) return;
    Ref<IHierStorage> templ = OpenStorageSpec(m_storageSpec);
    for (int i = 0; i < saved->GetAttributeCount(); ++i) {
        const std::string name = saved->GetAttributeName(i);
        const std::string value = saved->GetAttributeValue(i, TVariant("")).ToText();
        const std::string templValue = templ ? templ->GetAttribute(name, TVariant("")).ToText() : "";
        // With "10" on both sides nothing is written; with "12" against a template's "10" the
        // element gets "12". An empty value that the template lacks is skipped too, as both read
        // as "".
        if (value != templValue) element->SetAttribute(name, TVariant(value));
    }
}

void TPersistHeader::WriteHeader(IHierStorage* element)
{
    // The last argument decides whether the attribute is written. A false flag or an empty spec
    // leaves none behind, which matches the defaults LoadHeader uses for missing attributes.
    WriteBoolAttr(element, "template", m_template, m_template);
    WriteTextAttr(element, "_outstorage", m_storageSpec, !m_storageSpec.empty());
}

// --- TPersistObject -------------------------------------------------------------------------

void TPersistObject::Init()
{
    TNamedObject::Init();
    // In a base constructor *this would not yet have its final class, so the key is taken here.
    // Until Init has run the key is empty and SaveToStorage writes no "type".
    m_typeKey = TypeKeyOf(*this);
}

void TPersistObject::Load(IHierStorage* element)
{
    LoadHeader(element);
    LoadFromStorage(element);
}

void TPersistObject::Save(IHierStorage* element)
{
    // The target may be the element or a temporary root, so overrides of SaveToStorage must write
    // to the storage they are handed and not to one they remember.
    SaveWith(element, [this](IHierStorage* into) { SaveToStorage(into); });
}

// Writes straight into the element, bypassing the storage spec and the header attributes that Save
// handles.
bool TPersistObject::TrySaveToStorage(IHierStorage* element)
{
    SaveToStorage(element);
    return true;
}

// An element without "name" resets the name to empty, even one that was set before loading.
void TPersistObject::LoadFromStorage(IHierStorage* element) { SetName(ReadTextAttr(element, "name", "")); }

void TPersistObject::SaveToStorage(IHierStorage* element)
{
    WriteTextAttr(element, "name", GetName(), !GetName().empty());
    // CreateTypedFromElement and the typed collection read this key back to choose the class to
    // create.
    WriteTextAttr(element, "type", m_typeKey, !m_typeKey.empty());
}

// --- TPropertyObject ------------------------------------------------------------------------

void TPropertyObject::SetProperty(std::string_view, const TVariant&) {}
TVariant TPropertyObject::GetProperty(std::string_view) { return TVariant::Null(); }

// --- TPersistCollection ---------------------------------------------------------------------

void TPersistCollection::SetTagNames(std::string tagName, std::string itemTag)
{
    m_tagName = std::move(tagName);
    m_itemTag = std::move(itemTag);
}

void TPersistCollection::Load(IHierStorage* element)
{
    LoadHeader(element);
    LoadFromStorage(element);
}

void TPersistCollection::Save(IHierStorage* element)
{
    SaveWith(element, [this](IHierStorage* into) { SaveToStorage(into); });
}

bool TPersistCollection::TrySaveToStorage(IHierStorage* element)
{
    SaveToStorage(element);
    return true;
}

void TPersistCollection::LoadItem(IHierStorage*) {}
bool TPersistCollection::SaveItem(TAbstractObject*, IHierStorage*) { return false; }

// Nothing is cleared first, so items already in the collection are still there when loading
// starts.
void TPersistCollection::LoadFromStorage(IHierStorage* element)
{
    if (!element) return;
    const int count = element->GetChildCount(m_itemTag);
    for (int i = 0; i < count; ++i) {
        Ref<IHierStorage> child = element->GetChild(m_itemTag, i);
        if (child) LoadItem(child.Get());
    }
}

void TPersistCollection::SaveToStorage(IHierStorage* element)
{
    if (!element) return;
    for (int i = 0; i < GetCount(); ++i) {
        Ref<IHierStorage> child = element->AddChild(m_itemTag);
        if (!child) continue;
        // The child has to exist before SaveItem can write into it, so it is added first and taken
        // out again when the item declines.
        if (!SaveItem(Items().GetByIndex(i), child.Get())) element->RemoveChild(child.Get());
    }
}

// --- TPersistItemCollection -----------------------------------------------------------------

Ref<TAbstractObject> TPersistItemCollection::CreateItem(IHierStorage*) { return nullptr; }
void TPersistItemCollection::AddItem(const Ref<TAbstractObject>&) {}

void TPersistItemCollection::AddByName(const Ref<TAbstractObject>& object)
{
    auto* named = dynamic_cast<INamedObject*>(object.Get());
    Items().Add(object, false, named ? named->GetName() : std::string());
}

// Load runs before AddItem because AddByName files the object under the name it has at that
// moment. A statically created item gets its "name" only from Load, so adding it earlier would
// file it under its old name. An object that is not persistent is still added, just not loaded.
void TPersistItemCollection::LoadItem(IHierStorage* element)
{
    Ref<TAbstractObject> object = CreateItem(element);
    if (!object) return;
    if (auto* persist = dynamic_cast<IHierPersist*>(object.Get())) persist->Load(element);
    AddItem(object);
}

bool TPersistItemCollection::SaveItem(TAbstractObject* item, IHierStorage* element)
{
    auto* persist = dynamic_cast<IHierPersist*>(item);
    if (!persist) return false;
    // An item switched off by SetStored(false) is refused here, and SaveToStorage then removes its
    // element. Items without the IHierPersistObject interface have no such switch and are saved.
    if (auto* object = dynamic_cast<IHierPersistObject*>(item); object && !object->GetStored()) return false;
    persist->Save(element);
    return true;
}

Ref<TAbstractObject> TStaticCreationPersistItemCollection::CreateItem(IHierStorage*)
{
    // Until SetItemClass has been called there is no factory, and LoadItem skips the element.
    if (!m_itemFactory) return nullptr;
    Ref<TAbstractObject> object = m_itemFactory();
    object->Construct({});
    return object;
}

Ref<TAbstractObject> TTypedCreationPersistItemCollection::CreateItem(IHierStorage* element)
{
    const std::string name = ReadTextAttr(element, "name", "");
    const std::string type = ReadTextAttr(element, "type", "");
    return CreateNamedObject(type, name);
}

// --- creation and loading routines ----------------------------------------------------------

Ref<INamedObject> CreateNamedObject(std::string_view typeString, std::string_view name)
{
    Ref<INamedObject> named = Query<INamedObject>(CreateByTypeString(typeString));
    // An empty name leaves the name the object got at creation.
    if (named && !name.empty()) named->SetName(std::string(name));
    return named;
}

bool LoadFromElement(TAbstractObject* object, IHierStorage* element)
{
    auto* persist = dynamic_cast<IHierPersist*>(object);
    if (!persist || !element) return false;
    persist->Load(element);
    return true;
}

bool LoadFromChild(TAbstractObject* object, IHierStorage* storage, std::string_view tag, int index)
{
    auto* persist = dynamic_cast<IHierPersist*>(object);
    if (!persist || !storage) return false;
    const std::string ownTag = tag.empty() ? persist->GetTagName() : std::string(tag);
    // The range is checked against the children with this tag only, not against all children of
    // the storage.
    if (index < 0 || index >= storage->GetChildCount(ownTag)) return false;
    Ref<IHierStorage> child = storage->GetChild(ownTag, index);
    if (!child) return false;
    persist->Load(child.Get());
    return true;
}

Ref<TAbstractObject> CreateAndLoadChild(ClassFactory cls, IHierStorage* storage, std::string_view tag,
                                        int index)
{
    if (!cls || !storage) return nullptr;
    // With a tag given, a bad index is caught before an object is built for nothing. With an empty
    // tag the object must exist first to tell its own tag, so LoadFromChild makes the check.
    if (!tag.empty() && (index < 0 || index >= storage->GetChildCount(tag))) return nullptr;
    Ref<TAbstractObject> object = cls();
    object->Construct({});
    if (!LoadFromChild(object.Get(), storage, tag, index)) return nullptr;
    return object;
}

Ref<TAbstractObject> CreateTypedFromElement(IHierStorage* element)
{
    if (!element) return nullptr;
    const std::string name = ReadTextAttr(element, "name", "");
    const std::string type = ReadTextAttr(element, "type", "");
    Ref<TAbstractObject> object = CreateNamedObject(type, name);
    // Unlike LoadItem, this drops a created object that cannot load itself.
    if (!object || !LoadFromElement(object.Get(), element)) return nullptr;
    return object;
}

Ref<TAbstractObject> CreateTypedFromChild(IHierStorage* storage, std::string_view tag, int index)
{
    if (!storage || index < 0 || index >= storage->GetChildCount(tag)) return nullptr;
    Ref<IHierStorage> child = storage->GetChild(tag, index);
    return CreateTypedFromElement(child.Get());
}

bool SaveToElement(TAbstractObject* object, IHierStorage* element)
{
    auto* persist = dynamic_cast<IHierPersist*>(object);
    if (!persist || !element) return false;
    persist->Save(element);
    return true;
}

bool SaveAsChild(TAbstractObject* object, IHierStorage* storage, std::string_view tag)
{
    auto* persist = dynamic_cast<IHierPersist*>(object);
    if (!persist || !storage) return false;
    const std::string ownTag = tag.empty() ? persist->GetTagName() : std::string(tag);
    if (ownTag.empty()) return false;
    // An object that is not to be stored counts as success, so true does not prove that a child
    // was added.
    if (auto* stored = dynamic_cast<IHierPersistObject*>(object); stored && !stored->GetStored()) return true;
    Ref<IHierStorage> child = storage->AddChild(ownTag);
    if (!child) return false;
    persist->Save(child.Get());
    return true;
}

} // namespace glint
