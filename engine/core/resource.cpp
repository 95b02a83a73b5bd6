/*
 * Gives a resource its life from storage to removal: it is created by type key, loaded from its
 * element, stored under its name, given an owner and finally detached. The not-loaded flag read
 * from storage decides whether gaining an owner loads the data at once. Removal by tag detaches
 * each matching resource before its entry leaves the list.
 */
#include "engine/core/resource.h"

#include "engine/services/attributes.h"

namespace glint {

void TResource::Init()
{
    TPersistObject::Init();
    SetTagName("resource");
}

void TResource::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    m_file = ReadTextAttr(element, "file", "");
    m_notLoaded = ReadBoolAttr(element, "loadbydemand", false);
}

void TResource::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    WriteTextAttr(element, "file", m_file, true);
    WriteBoolAttr(element, "loadbydemand", true, m_notLoaded);
}

void TResource::SetOwner(IResourceOwner* owner)
{
    m_owner = owner;
    // The owner is stored first, so a LoadData override can already reach it through GetOwner.
    if (!m_notLoaded) LoadData();
}

void TResource::Detach()
{
    UnloadData();
    m_owner = nullptr;
}

void TResourceCollection::Init()
{
    TTypedCreationPersistItemCollection::Init();
    SetTagNames("resources", "resource");
}

void TResourceCollection::RemoveByTag(std::string_view tag)
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        // Detaching can shrink the list by more than one. If five entries drop to two while i is
        // 4, positions 3 and 2 are skipped and the walk resumes at 1.
        if (i >= GetCount()) continue;
        Ref<IResource> resource = Items().GetAsAt<IResource>(i);
        if (!resource || (!tag.empty() && resource->GetTag() != tag)) continue;
        const std::string key = Items().GetKeyAt(i);
        resource->Detach();
        // Found again by key: detaching may have changed the list.
        const int at = Items().IndexOf(key);
        if (at >= 0) Items().DeleteAt(at);
    }
}

Ref<IResource> TResourceCollection::GetResource(const TVariant& address)
{
    return Items().GetAs<IResource>(address);
}

bool TResourceCollection::AddResource(Ref<IResource> resource)
{
    if (!resource) return false;
    const std::string name = resource->GetName();
    return Items().Add(Ref<TAbstractObject>(resource), false, name);
}

Ref<TAbstractObject> TResourceCollection::CreateItem(IHierStorage* element)
{
    return CreateResource(ReadTextAttr(element, "type", ""), ReadTextAttr(element, "name", ""));
}

void TResourceCollection::AddItem(const Ref<TAbstractObject>& object)
{
    // An object that is not a resource becomes null here, and AddResource refuses it.
    AddResource(Query<IResource>(object));
}

Ref<IResource> CreateResource(std::string_view typeKey, std::string_view name)
{
    Ref<IResource> resource = Query<IResource>(CreateByTypeString(typeKey));
    if (resource && !name.empty()) resource->SetName(std::string(name));
    return resource;
}

} // namespace glint
