// Custom settings files: XML command lists the game description may name, run once at the end
// of the game's start-up. Declared here for the game object; the classes come later, and until
// then a description's "custom_settings" element is not read.
#pragma once

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/variant.h"

namespace glint {

class IEngine;
class IGameScreenOwner;

class ICustomSettings : public virtual INamedObject {
public:
    // Failures are swallowed: what loaded stays.
    virtual void LoadSettingsFile(IEngine* engine) = 0;
    virtual void Execute(IGameScreenOwner* owner) = 0;
};

class ICustomSettingsCollection : public virtual ICollection {
public:
    virtual Ref<ICustomSettings> GetCustomSettings(const TVariant& key) = 0;
    [[nodiscard]] virtual bool AddCustomSettings(Ref<ICustomSettings> settings) = 0;
    // Every item in order: LoadSettingsFile, then Execute.
    virtual void RunCustomSettings(IEngine* engine, IGameScreenOwner* owner) = 0;
};

} // namespace glint
