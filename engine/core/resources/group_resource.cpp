/*
 * Builds a group's members from storage, passes load, unload, owner and detach calls on to them,
 * and draws one at random. LoadFromStorage hands the "resources" child to a private collection
 * whose CreateItem turns nested groups away and whose AddItem refuses repeats. The member list is
 * created in Init, so Init has to run before the other methods here. Wherever members are dropped,
 * the selection is forgotten first, then each member is detached, then the list is cleared.
 */
#include "engine/core/resources/group_resource.h"

#include "engine/foundation/log.h"
#include "engine/foundation/random.h"
#include "engine/services/attributes.h"

namespace glint {
namespace {

// The members of one group: every child element is one, whatever its tag.
class TGroupMembers : public TResourceCollection {
public:
    void LoadFromStorage(IHierStorage* element) override
    {
        if (!element) return;
        const int count = element->GetChildCount("");
        for (int i = 0; i < count; ++i) {
            Ref<IHierStorage> child = element->GetChild("", i);
            // Text and comment nodes have no tag.
            if (child && !child->GetName().empty()) LoadItem(child.Get());
        }
    }

protected:
    Ref<TAbstractObject> CreateItem(IHierStorage* element) override
    {
        Ref<TAbstractObject> item = TResourceCollection::CreateItem(element);
        // A group inside a group never answers a handle (only the outer one draws), and groups
        // nested without end would exhaust the stack while they load.
        if (dynamic_cast<TGroupResource*>(item.Get())) {
            LogError("resources", "group member \"" + ReadTextAttr(element, "name", "") +
                                      "\" is a group itself and is skipped");
            return nullptr;
        }
        // A null item from the base class does not match the cast above and is passed on as null.
        return item;
    }

    void AddItem(const Ref<TAbstractObject>& object) override
    {
        // An object that is no IResource is dropped without a message; only a resource that
        // AddResource refuses is logged.
        Ref<IResource> resource = Query<IResource>(object);
        if (resource && !AddResource(resource))
            LogError("resources", "group member \"" + resource->GetName() + "\" is listed twice; the first stays");
    }
};

} // namespace

template <class Action>
void TGroupResource::ForEachMember(Action action)
{
    for (int i = 0; i < m_members->GetCount(); ++i) {
        if (Ref<IResource> member = m_members->GetResource(TVariant(i))) action(*member);
    }
}

void TGroupResource::Init()
{
    TResource::Init();
    m_members = Create<TGroupMembers>();
}

void TGroupResource::LoadFromStorage(IHierStorage* element)
{
    TResource::LoadFromStorage(element);
    ForgetSelection();
    // The old members go before the null check below, so loading from a null element leaves an
    // empty group.
    ForEachMember([&](IResource& member) { member.Detach(); });
    m_members->Clear();
    if (!element) return;
    if (Ref<IHierStorage> members = element->GetChild("resources", 0)) m_members->Load(members.Get());
}

void TGroupResource::SaveToStorage(IHierStorage* element)
{
    TResource::SaveToStorage(element);
    // An empty group writes no "resources" child, and loading takes a missing child as no members,
    // so the two agree.
    if (!element || m_members->GetCount() == 0) return;
    if (Ref<IHierStorage> members = element->AddChild("resources")) m_members->Save(members.Get());
}

void TGroupResource::LoadData()
{
    TResource::LoadData();
    ForEachMember([&](IResource& member) { member.LoadData(); });
}

void TGroupResource::UnloadData()
{
    TResource::UnloadData();
    ForEachMember([&](IResource& member) { member.UnloadData(); });
}

void TGroupResource::SetOwner(IResourceOwner* owner)
{
    // TResource::SetOwner would load the group: keep the owner without that.
    const bool notLoaded = GetNotLoaded();
    SetNotLoaded(true);
    TResource::SetOwner(owner);
    // Restored before the members get the owner, so the group's own on-demand mark is the same
    // after the call as before it.
    SetNotLoaded(notLoaded);
    ForEachMember([&](IResource& member) { member.SetOwner(owner); });
}

void TGroupResource::Detach()
{
    ForgetSelection();
    ForEachMember([&](IResource& member) { member.Detach(); });
    m_members->Clear();
    TResource::Detach();
}

Ref<IResource> TGroupResource::DrawMember()
{
    const int count = m_members->GetCount();
    if (count == 0) return nullptr;
    // With three members a draw of 1 returns the second.
    return m_members->GetResource(TVariant(Random(count)));
}

} // namespace glint
