#include "game/records/user_profiles.h"

#include <utility>

#include "engine/foundation/log.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"
#include "game/records/player_text.h"

namespace glint {

namespace {

constexpr char kTag[] = "records";

} // namespace

// --- TUserProfile ---------------------------------------------------------------------------

void TUserProfile::Init()
{
    TPersistObject::Init();
    SetTagName("userprofile");
    m_params = NewParams();
    m_dataStorage.clear();
}

TUserProfile::TLoaded TUserProfile::ReadElement(IHierStorage* element)
{
    TLoaded loaded;
    loaded.name = element->GetAttribute("name", TVariant("")).ToText();
    if (Ref<IHierStorage> params = element->GetChild("params", 0)) {
        Ref<TParamCollection> read = Create<TParamCollection>();
        read->LoadFromStorage(params.Get());
        loaded.params = read;
    }
    if (Ref<IHierStorage> data = element->GetChild("datastorage", 0)) loaded.dataStorage = data->GetText().ToText();
    return loaded;
}

void TUserProfile::ApplyLoaded(const TLoaded& loaded)
{
    SetName(loaded.name);
    if (loaded.params) {
        for (int i = 0; i < loaded.params->GetCount(); ++i) {
            Ref<IParam> param = loaded.params->GetParam(TVariant(i));
            m_params->SetValue(param->GetName(), param->GetValue());
        }
    }
    if (loaded.dataStorage) m_dataStorage = *loaded.dataStorage;
}

void TUserProfile::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    SaveAsChild(m_params.Get(), element, "params");
    if (!m_dataStorage.empty()) element->AddChild("datastorage")->SetText(TVariant(m_dataStorage));
}

// --- TUserProfileCollection -----------------------------------------------------------------

void TUserProfileCollection::Init()
{
    TPersistItemCollection::Init();
    SetTagNames("userprofiles", "userprofile");
    m_current.Reset();
}

void TUserProfileCollection::Delete(const TVariant& address)
{
    TPersistItemCollection::Delete(address);
    if (m_current) m_current = GetProfile(TVariant(m_current->GetName()));
}

void TUserProfileCollection::Clear()
{
    TPersistItemCollection::Clear();
    m_current.Reset();
}

void TUserProfileCollection::SetCurrentProfile(std::string_view name) { m_current = GetProfile(TVariant(name)); }

Ref<IUserProfile> TUserProfileCollection::FindOrCreateProfile(std::string_view name)
{
    // NOTE: a name is outside input. One the file could not give back as typed (a line break,
    // a control character) would make a "users.dat" that no longer loads as it was saved.
    if (!IsStorablePlayerText(name)) {
        LogError(kTag, "refused a player's name with characters a saved profile cannot hold");
        return nullptr;
    }
    if (Ref<IUserProfile> found = GetProfile(TVariant(name))) return found;
    Ref<TUserProfile> profile = Create<TUserProfile>();
    profile->SetName(std::string(name));
    if (!Items().Add(Ref<TAbstractObject>(profile), false, name)) return nullptr;
    return profile;
}

void TUserProfileCollection::LoadFromStorage(IHierStorage* element)
{
    // Read whole before anything changes, so that a document that fails half-way changes
    // nothing.
    std::vector<TUserProfile::TLoaded> loaded;
    const int count = element->GetChildCount("userprofile");
    for (int i = 0; i < count; ++i)
        if (Ref<IHierStorage> child = element->GetChild("userprofile", i))
            loaded.push_back(TUserProfile::ReadElement(child.Get()));
    // Null only when absent: "" names the profile with an empty name, absence names none.
    const TVariant current = element->GetAttribute("current_user_profile_name", TVariant::Null());

    // Elements whose names differ only in case fill one profile, the later one's values winning.
    int refused = 0;
    for (const TUserProfile::TLoaded& profile : loaded) {
        if (!IsStorablePlayerText(profile.name)) {
            ++refused; // said once below, not once per profile
            continue;
        }
        Ref<IUserProfile> target = FindOrCreateProfile(profile.name);
        if (auto* own = dynamic_cast<TUserProfile*>(target.Get())) own->ApplyLoaded(profile);
    }
    if (refused > 0)
        LogError(kTag, "skipped " + std::to_string(refused) +
                           " player profile(s) whose names hold characters a saved profile cannot hold");
    if (current.IsNull()) m_current.Reset();
    else SetCurrentProfile(current.ToText());
}

void TUserProfileCollection::SaveToStorage(IHierStorage* element)
{
    TPersistItemCollection::SaveToStorage(element);
    if (m_current) element->SetAttribute("current_user_profile_name", TVariant(m_current->GetName()));
}

} // namespace glint
