// Custom settings files: XML command lists the game description may name ("custom_settings"),
// run once at the end of the game's start-up, so that a variant of the game is made by adding
// a file: commands set game params, load extra resources, add widgets to screens and change
// widget properties. Nothing here stops the start-up: a file or command that fails changes
// nothing, with one log line where something was wrong.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/variant.h"
#include "engine/services/persist.h"

namespace glint {

class IEngine;
class IGameScreenOwner;

class ISettingsCommand : public virtual INamedObject {
public:
    // Failures are swallowed.
    virtual void Execute(IGameScreenOwner* owner) = 0;
};

class ISettingsCommandCollection : public virtual ICollection {
public:
    // By position (integer) or key (text); nothing when absent.
    virtual Ref<ISettingsCommand> GetCommand(const TVariant& key) = 0;
    // Under its name, or a generated key when it has none or the name is taken: every command
    // of a file runs. False only without a command.
    [[nodiscard]] virtual bool AddCommand(Ref<ISettingsCommand> command) = 0;
};

class ICustomSettings : public virtual INamedObject {
public:
    // Failures are swallowed: what loaded stays.
    virtual void LoadSettingsFile(IEngine* engine) = 0;
    virtual void Execute(IGameScreenOwner* owner) = 0;
};

class ICustomSettingsCollection : public virtual ICollection {
public:
    virtual Ref<ICustomSettings> GetCustomSettings(const TVariant& key) = 0;
    // Under its name, or a generated key as for commands.
    [[nodiscard]] virtual bool AddCustomSettings(Ref<ICustomSettings> settings) = 0;
    // Every item in order: LoadSettingsFile, then Execute.
    virtual void RunCustomSettings(IEngine* engine, IGameScreenOwner* owner) = 0;
};

// Whether a data path from a custom settings file stays inside the program folder (its
// archives included, and the program's built-in "res:" archives): symbolic links and ".."
// are followed before the test.
[[nodiscard]] bool IsInsideProgramFolder(std::string_view dataPath);

// --- the commands ---------------------------------------------------------------------------

// Element "command"; Execute does nothing here.
class TAbstractSettingsCommand : public TPersistObject, public virtual ISettingsCommand {
public:
    void Init() override;
    void Execute(IGameScreenOwner*) override {}
};

// "paramname", "value": the game param set (SetParamValue: passed to the engine, not saved).
class TParamSettingsCommand : public TAbstractSettingsCommand {
public:
    static constexpr std::string_view kTypeKey = "param_command";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void Execute(IGameScreenOwner* owner) override;

private:
    std::string m_paramName;
    std::string m_value;
};

// "groupname" and the child "storage_string" holding a resource list, loaded by the engine
// under the group as tag. A list naming a file outside the program folder loads nothing.
class TLoadResourcesSettingsCommand : public TAbstractSettingsCommand {
public:
    static constexpr std::string_view kTypeKey = "load_resource_command";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void Execute(IGameScreenOwner* owner) override;

private:
    std::string m_groupName;
    std::string m_storageString;
};

// "gamescreenname", "parent_widget_name" (a widget path in the screen's window; "" its root)
// and the child "storage_string" holding one widget element. The new widget replaces only a
// direct child of the parent of the same name (collection keys: ASCII case-blind), never a
// widget a path would reach ("..", an index).
class TAddWidgetSettingsCommand : public TAbstractSettingsCommand {
public:
    static constexpr std::string_view kTypeKey = "add_widget_command";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void Execute(IGameScreenOwner* owner) override;

private:
    std::string m_screenName;
    std::string m_parentName;
    std::string m_storageString;
};

// "gamescreenname", "widgetname" (child names joined by "\" from the screen's root, blanks
// trimmed, empty pieces dropped), "paramname" and "value": one property of one widget.
class TWidgetChangePropertyValueSettingsCommand : public TAbstractSettingsCommand {
public:
    static constexpr std::string_view kTypeKey = "widget_change_property_value_command";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void Execute(IGameScreenOwner* owner) override;

private:
    std::string m_screenName;
    std::string m_widgetName;
    std::string m_paramName;
    std::string m_value;
};

// "commands" of "command" elements, each created from its "type"; an element of another
// type is skipped with one line.
class TSettingsCommandCollection : public TTypedCreationPersistItemCollection,
                                   public virtual ISettingsCommandCollection {
public:
    void Init() override;
    Ref<ISettingsCommand> GetCommand(const TVariant& key) override;
    [[nodiscard]] bool AddCommand(Ref<ISettingsCommand> command) override;

protected:
    void LoadItem(IHierStorage* element) override;
};

// --- the files ------------------------------------------------------------------------------

// Element "custom_setting": "filename" (always written) and "key" (the cipher key, written
// when set; empty for a plain file). The commands come from the file, never from the
// description.
class TCustomSettings : public TPersistObject, public virtual ICustomSettings {
public:
    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    // The commands of the file replace those held. A file outside the program folder, one that
    // cannot be read or parsed, or one that names a fall-back storage ("_outstorage", which
    // would open a file of its own choosing) leaves no commands.
    void LoadSettingsFile(IEngine* engine) override;
    // Each command in order; one that raises does not stop the next.
    void Execute(IGameScreenOwner* owner) override;

    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    const std::string& GetKey() const { return m_key; }
    void SetKey(std::string key) { m_key = std::move(key); }
    ISettingsCommandCollection* GetCommands() { return m_commands.Get(); }
    // Parses a file's text and loads its commands, as LoadSettingsFile does once the file is
    // read; false (one line, naming the source) when nothing could be loaded.
    [[nodiscard]] bool LoadCommandsFromText(std::string_view text, std::string_view source);

private:
    std::string m_fileName;
    std::string m_key;
    Ref<TSettingsCommandCollection> m_commands;
};

// "custom_settings" of "custom_setting" elements, the game description root's child.
class TCustomSettingsCollection : public TStaticCreationPersistItemCollection,
                                  public virtual ICustomSettingsCollection {
public:
    void Init() override;
    Ref<ICustomSettings> GetCustomSettings(const TVariant& key) override;
    [[nodiscard]] bool AddCustomSettings(Ref<ICustomSettings> settings) override;
    void RunCustomSettings(IEngine* engine, IGameScreenOwner* owner) override;

protected:
    void AddItem(const Ref<TAbstractObject>& object) override;
};

} // namespace glint
