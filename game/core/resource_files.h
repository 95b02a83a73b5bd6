// Resource files: the resource lists the game description names, each loaded through the
// engine under its own name as the tag, either before the logo screen (synch) or behind the
// loading splash (asynch), and unloaded by that tag at shut-down.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/services/persist.h"

namespace glint {

enum class TLoadMode : int { Synch = 0, Asynch = 1 };

class IResourceFile : public virtual INamedObject {
public:
    // A resource list file, opened by the engine's data-path rules.
    virtual std::string GetFileName() = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
    virtual TLoadMode GetLoadMode() = 0;
    virtual void SetLoadMode(TLoadMode mode) = 0;
};

class IResourceFileCollection : public virtual ICollection {
public:
    // By position (integer) or name (text); nothing when absent.
    virtual Ref<IResourceFile> GetResourceFile(const TVariant& key) = 0;
    // Under its name; false (not kept) when the name is taken.
    [[nodiscard]] virtual bool AddResourceFile(Ref<IResourceFile> file) = 0;
};

// Element "resourcefile": "filename" and "loadmode" ("synch" or "asynch"; anything else is
// asynch), both always written.
class TResourceFile : public TPersistObject, public virtual IResourceFile {
public:
    static constexpr std::string_view kTypeKey = "ResourceFile";
    static constexpr std::string_view kLoadModes = "/synch/asynch";

    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    std::string GetFileName() override { return m_fileName; }
    void SetFileName(const std::string& fileName) override { m_fileName = fileName; }
    TLoadMode GetLoadMode() override { return m_loadMode; }
    void SetLoadMode(TLoadMode mode) override { m_loadMode = mode; }

private:
    std::string m_fileName;
    TLoadMode m_loadMode = TLoadMode::Asynch;
};

// "resourcefiles" of "resourcefile" elements, keyed by name: a second file of a name is
// refused.
class TResourceFileCollection : public TStaticCreationPersistItemCollection,
                                public virtual IResourceFileCollection {
public:
    void Init() override;
    Ref<IResourceFile> GetResourceFile(const TVariant& key) override;
    [[nodiscard]] bool AddResourceFile(Ref<IResourceFile> file) override;
};

} // namespace glint
