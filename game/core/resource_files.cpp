/*
 * Reads, writes and keeps the named resource entries; the load mode is stored as an index into
 * kLoadModes, so that list and TLoadMode must keep the same order.
 */
#include "game/core/resource_files.h"

#include <utility>

#include "engine/services/attributes.h"

namespace glint {

void TResourceFile::Init()
{
    TPersistObject::Init();
    SetTagName("resourcefile");
}

void TResourceFile::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    m_fileName = ReadTextAttr(element, "filename", "");
    // The word synch gives index 0; the default of 1 turns a missing attribute into Asynch.
    m_loadMode = ReadEnumAttr(element, "loadmode", kLoadModes, 1) == 0 ? TLoadMode::Synch : TLoadMode::Asynch;
}

void TResourceFile::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    WriteTextAttr(element, "filename", m_fileName, true);
    WriteEnumAttr(element, "loadmode", kLoadModes, static_cast<int>(m_loadMode), true);
}

void TResourceFileCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("resourcefiles", "resourcefile");
    SetItemClass<TResourceFile>();
}

Ref<IResourceFile> TResourceFileCollection::GetResourceFile(const TVariant& key)
{
    return Items().GetAs<IResourceFile>(key);
}

bool TResourceFileCollection::AddResourceFile(Ref<IResourceFile> file)
{
    if (!file) return false;
    // The name is copied first, because the move in the next statement leaves file empty.
    const std::string name = file->GetName();
    return Items().Add(Ref<TAbstractObject>(std::move(file)), false, name);
}

} // namespace glint
