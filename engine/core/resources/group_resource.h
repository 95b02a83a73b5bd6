// Groups of sounds or of music pieces: full resources of their own kind, loaded from the group's
// "resources" child and kept by the group (not by the engine), one of which is drawn at random
// before each play so that a cue varies.
#pragma once

#include <string_view>

#include "engine/core/resource.h"

namespace glint {

class TGroupResource : public TResource {
public:
    void Init() override;
    // The attributes, then one member per child element of the first "resources" child, each
    // created from its own "type" and named by its "name".
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    void LoadData() override;
    void UnloadData() override;
    // Keeps the owner and gives it to every member, which loads unless marked on demand; the
    // group itself loads nothing.
    void SetOwner(IResourceOwner* owner) override;
    // Forgets the selection, detaches every member and drops them all: the group is empty after.
    void Detach() override;

    IResourceCollection* GetMembers() { return m_members.Get(); }

protected:
    // The member at a position drawn from the program's generator; nothing when empty.
    Ref<IResource> DrawMember();
    virtual void ForgetSelection() = 0;

private:
    template <class Action>
    void ForEachMember(Action action);

    Ref<TResourceCollection> m_members;
};

class TSoundGroupResource : public TGroupResource, public virtual ISoundResource {
public:
    static constexpr std::string_view kTypeKey = "SoundGroupResource";

    // A member that is no sound selects nothing.
    void SelectMember() override { m_selected = Query<ISoundResource>(DrawMember()); }
    // The selected member's, or 0 and 100 before a selection.
    AudioHandle GetSample() override { return m_selected ? m_selected->GetSample() : kNoAudioHandle; }
    int GetMasterVolume() override { return m_selected ? m_selected->GetMasterVolume() : 100; }

protected:
    void ForgetSelection() override { m_selected.Reset(); }

private:
    Ref<ISoundResource> m_selected;
};

class TMusicGroupResource : public TGroupResource, public virtual IMusicResource {
public:
    static constexpr std::string_view kTypeKey = "MusicGroupResource";

    // A member that is no music selects nothing.
    void SelectMember() override { m_selected = Query<IMusicResource>(DrawMember()); }
    // The selected member's, or 0 and 1 (ogg) before a selection.
    AudioHandle GetHandle() override { return m_selected ? m_selected->GetHandle() : kNoAudioHandle; }
    int GetFormat() override { return m_selected ? m_selected->GetFormat() : 1; }

protected:
    void ForgetSelection() override { m_selected.Reset(); }

private:
    Ref<IMusicResource> m_selected;
};

} // namespace glint
