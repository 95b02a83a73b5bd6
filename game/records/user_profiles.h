// Player profiles: each player's name, the params that carry the game between levels, screens
// and runs, and a free text kept for the game; the current profile; the enciphered player's
// file "users.dat".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/param_iface.h"
#include "engine/services/persist.h"
#include "engine/services/product.h"
#include "game/records/players_file.h"

namespace glint {

class IUserProfile : public virtual INamedObject {
public:
    virtual Ref<IParamCollection> GetParams() = 0;
    virtual std::string GetDataStorage() = 0;
    virtual void SetDataStorage(const std::string& text) = 0;
};

// Profiles are keyed by name without regard to case: Ann and ANN are one player.
class IUserProfileCollection : public virtual ICollection {
public:
    // By position or name; nothing when absent.
    virtual Ref<IUserProfile> GetProfile(const TVariant& address) = 0;
    virtual Ref<IUserProfile> GetCurrentProfile() = 0;
    // A name that names no profile leaves no current profile.
    virtual void SetCurrentProfile(std::string_view name) = 0;
    // The profile of that name, appended when there is none; nothing for a name the player's
    // file could not give back as typed (see IsStorablePlayerText).
    virtual Ref<IUserProfile> FindOrCreateProfile(std::string_view name) = 0;
    // The player's "users.dat"; a file that does not load leaves the profiles as they were.
    virtual void LoadProfiles() = 0;
    // False (said once) when the file could not be written, or when the player's file could not
    // be read in this run and is kept as it was.
    [[nodiscard]] virtual bool SaveProfiles() = 0;
};

class TUserProfile : public TPersistObject, public virtual IUserProfile {
public:
    void Init() override;

    Ref<IParamCollection> GetParams() override { return m_params; }
    std::string GetDataStorage() override { return m_dataStorage; }
    void SetDataStorage(const std::string& text) override { m_dataStorage = text; }

    // What a "userprofile" element holds, read without changing the profile.
    struct TLoaded {
        std::string name;
        Ref<IParamCollection> params;           // nothing without a "params" child
        std::optional<std::string> dataStorage; // nothing without a "datastorage" child
    };
    static TLoaded ReadElement(IHierStorage* element);
    // The name; the params set over the profile's own by name; the data storage when given.
    void ApplyLoaded(const TLoaded& loaded);

    void LoadFromStorage(IHierStorage* element) override { ApplyLoaded(ReadElement(element)); }
    void SaveToStorage(IHierStorage* element) override;

private:
    Ref<IParamCollection> m_params;
    std::string m_dataStorage;
};

class TUserProfileCollection : public TPersistItemCollection, public virtual IUserProfileCollection {
public:
    void Init() override;

    // Deleting the current profile (or clearing) leaves no current profile.
    void Delete(const TVariant& address) override;
    void Clear() override;

    Ref<IUserProfile> GetProfile(const TVariant& address) override { return Items().GetAs<IUserProfile>(address); }
    Ref<IUserProfile> GetCurrentProfile() override { return m_current; }
    void SetCurrentProfile(std::string_view name) override;
    Ref<IUserProfile> FindOrCreateProfile(std::string_view name) override;
    void LoadProfiles() override { m_file.Load(TFileSource::PlayersOnly); }
    [[nodiscard]] bool SaveProfiles() override { return m_file.Save(); }

    // Loads the profiles of the root element over those held; false (said once) when the
    // document could not be walked, and then nothing has changed.
    [[nodiscard]] bool LoadFromDocument(IHierStorage* root) { return m_file.LoadDocument(root); }
    // The XML text of the player's file.
    std::string SaveToText() const { return m_file.ToText(); }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    Ref<IUserProfile> m_current;
    TPlayersFile m_file{kProfileFile, kProfileKey, "userprofiles",
                        [this](IHierStorage* element) { LoadFromStorage(element); },
                        [this](IHierStorage* element) { SaveToStorage(element); }};
};

} // namespace glint
