/*
 * Reads lists of commands from settings files and runs them on the game's screens. For each entry,
 * RunCustomSettings loads the file, parses its "commands" into a fresh list and executes them in
 * order; a command sets a parameter, loads resources, adds a widget or changes a widget's
 * property. Paths are checked against the program folder before a file is read or a resource list
 * handed over, and texts are searched for fall-back storages before they are parsed for use.
 * Failures the engine reports are logged, and the remaining work goes on.
 */
#include "game/core/custom_settings.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/engine_iface.h"
#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/services/attributes.h"
#include "engine/storage/app_path.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"
#include "game/core/screens.h"
#include "widgets/core/widget.h"
#include "widgets/core/window.h"

namespace glint {
namespace {

constexpr char kTag[] = "custom settings";
constexpr char kStorageString[] = "storage_string";

// An empty path stands for any failure, so callers must test for it. The weak form also accepts a
// path whose last parts do not exist: it resolves the links in the part that does.
std::filesystem::path CanonicalNative(const std::string& native)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(native, error);
    if (error) return {};
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? std::filesystem::path() : canonical.lexically_normal();
}

// The root element of an XML text; nothing (one line naming what) when it does not parse or
// holds no element.
Ref<IHierStorage> ParseElement(std::string_view text, std::string_view what)
{
    try {
        Ref<IHierStorage> root = ParseStorage(text);
        if (root && !root->GetName().empty()) return root;
        LogError(kTag, std::string(what) + " holds no element");
    } catch (const TEngineError& error) {
        LogError(kTag, std::string(what) + " does not parse: " + error.what());
    }
    return nullptr;
}

// NOTE: a fall-back storage opens the file its attribute names as soon as an element is
// reached, so a text naming one is refused before it is parsed. Attribute names are never
// escaped in XML, so the plain search finds every one.
bool NamesFallbackStorage(std::string_view text) { return text.find("_outstorage") != std::string_view::npos; }

// A window returned from here has a widget collection, so callers use GetWidgets without a test. A
// missing screen is logged, whereas a missing window or collection just gives null.
IWindow* ScreenWindow(IGameScreenOwner* owner, std::string_view screenName)
{
    IGSCollection* screens = owner ? owner->GetGameScreens() : nullptr;
    Ref<IGameScreenSlave> screen = screens ? screens->GetScreen(TVariant(screenName)) : nullptr;
    if (!screen) {
        LogError(kTag, "no screen \"" + std::string(screenName) + "\"");
        return nullptr;
    }
    IWindow* window = screen->GetWindow();
    return window && window->GetWidgets() ? window : nullptr;
}

} // namespace

bool IsInsideProgramFolder(std::string_view dataPath)
{
    const std::string normalized = NormalizeDataPath(dataPath);
    // Such a path is accepted by its prefix alone and never compared with the folder.
    if (StartsWithText(normalized, "res:")) return true;
    // The folder takes the same resolution as the target; otherwise a link in its own path would
    // make the files in it look foreign.
    const std::filesystem::path folder = CanonicalNative(ResolveNativePath(GetAppPath()));
    if (folder.empty()) return false;
    std::filesystem::path native = ResolveNativePath(normalized);
    // Relative data paths are read from the program folder, whatever the current folder.
    if (native.is_relative()) native = folder / native;
    // Resolved after joining, so that ".." and links are gone before the comparison. A target that
    // cannot be resolved counts as outside.
    const std::filesystem::path target = CanonicalNative(native.string());
    if (target.empty()) return false;
    auto t = target.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++t) {
        if (f->empty()) break; // the trailing separator
        if (t == target.end() || *f != *t) return false;
    }
    return true;
}

// --- the commands ---------------------------------------------------------------------------

void TAbstractSettingsCommand::Init()
{
    TPersistObject::Init();
    SetTagName("command");
}

void TParamSettingsCommand::LoadFromStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::LoadFromStorage(element);
    m_paramName = ReadTextAttr(element, "paramname", "");
    m_value = ReadTextAttr(element, "value", "");
}

void TParamSettingsCommand::SaveToStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::SaveToStorage(element);
    WriteTextAttr(element, "paramname", m_paramName, true);
    WriteTextAttr(element, "value", m_value, true);
}

void TParamSettingsCommand::Execute(IGameScreenOwner* owner)
{
    // Without an owner or a parameter name the command does nothing, and nothing is logged.
    if (!owner || m_paramName.empty()) return;
    owner->SetParamValue(m_paramName, TVariant(m_value));
}

namespace {

std::string ReadStorageString(IHierStorage* element)
{
    return element ? element->GetChildContent(kStorageString).ToText() : std::string();
}

void WriteStorageString(IHierStorage* element, const std::string& text)
{
    // An empty text writes no child at all.
    if (!element || text.empty()) return;
    // Tried first: writing adds the child before it parses the text, and a text that does not
    // parse would leave the child behind empty.
    try {
        (void)ParseStorage(text);
    } catch (const TEngineError& error) {
        LogError(kTag, std::string("a \"storage_string\" is not written: ") + error.what());
        return;
    }
    element->SetChildContent(kStorageString, TVariant(text));
}

} // namespace

void TLoadResourcesSettingsCommand::LoadFromStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::LoadFromStorage(element);
    m_groupName = ReadTextAttr(element, "groupname", "");
    m_storageString = ReadStorageString(element);
}

void TLoadResourcesSettingsCommand::SaveToStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::SaveToStorage(element);
    WriteTextAttr(element, "groupname", m_groupName, true);
    WriteStorageString(element, m_storageString);
}

// Works all or nothing: every file of the list is checked before the engine receives any of it, so
// a refused list leaves no half-loaded group.
void TLoadResourcesSettingsCommand::Execute(IGameScreenOwner* owner)
{
    IEngine* engine = owner ? owner->GetEngine() : nullptr;
    if (!engine) return;
    if (NamesFallbackStorage(m_storageString)) {
        LogError(kTag, "a resource list naming a fall-back storage is not loaded");
        return;
    }
    Ref<IHierStorage> list = ParseElement(m_storageString, "the resource list of group \"" + m_groupName + "\"");
    if (!list) return;
    // The engine reads exactly the "file" of each "content" / "resource" element.
    if (Ref<IHierStorage> content = list->GetChild("content", 0)) {
        const int count = content->GetChildCount("resource");
        for (int i = 0; i < count; ++i) {
            // A resource without a "file" is passed over by the check and does not refuse the
            // list.
            Ref<IHierStorage> resource = content->GetChild("resource", i);
            const std::string file = ReadTextAttr(resource.Get(), "file", "");
            // A file such as "../other/a.png" resolves to a place beside the program folder and
            // refuses the list.
            if (!file.empty() && !IsInsideProgramFolder(file)) {
                LogError(kTag, "the resource list of group \"" + m_groupName + "\" is not loaded: " + file +
                                   " lies outside the program folder");
                return;
            }
        }
    }
    engine->LoadResources(list.Get(), m_groupName, false);
}

void TAddWidgetSettingsCommand::LoadFromStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::LoadFromStorage(element);
    m_screenName = ReadTextAttr(element, "gamescreenname", "");
    m_parentName = ReadTextAttr(element, "parent_widget_name", "");
    m_storageString = ReadStorageString(element);
}

void TAddWidgetSettingsCommand::SaveToStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::SaveToStorage(element);
    WriteTextAttr(element, "gamescreenname", m_screenName, true);
    WriteTextAttr(element, "parent_widget_name", m_parentName, true);
    WriteStorageString(element, m_storageString);
}

// The new widget is built completely before an old one of its name is removed, so a missing
// parent, a text that does not parse or an unknown type leaves the screen as it was.
void TAddWidgetSettingsCommand::Execute(IGameScreenOwner* owner)
{
    IWindow* window = ScreenWindow(owner, m_screenName);
    if (!window) return;
    Ref<IWidget> parent = window->FindWidget(m_parentName);
    IWidgetCollection* children = parent ? parent->GetWidgets() : nullptr;
    // The parent must both have a collection and be a widget owner; either one missing is logged
    // as no container.
    if (!children || !dynamic_cast<IWidgetOwner*>(parent.Get())) {
        LogError(kTag, "no widget container \"" + m_parentName + "\" on screen \"" + m_screenName + "\"");
        return;
    }
    if (NamesFallbackStorage(m_storageString)) {
        LogError(kTag, "a widget naming a fall-back storage is not added");
        return;
    }
    Ref<IHierStorage> element = ParseElement(m_storageString, "the widget for screen \"" + m_screenName + "\"");
    if (!element) return;
    // Type and name are read ahead of the rest, because the object has to exist before it can load
    // itself from the element.
    const std::string type = ReadTextAttr(element.Get(), "type", "");
    Ref<IWidget> widget = Query<IWidget>(CreateNamedObject(type, ReadTextAttr(element.Get(), "name", "")));
    if (!widget) {
        LogError(kTag, "no widget of type \"" + type + "\" for screen \"" + m_screenName + "\"");
        return;
    }
    (void)LoadFromElement(widget.Get(), element.Get());
    // Only the direct child the collection itself would refuse the name for: a path lookup
    // would let a name such as ".." or "0" reach the parent or a child by index.
    if (Ref<IWidget> old = children->GetWidgetByName(widget->GetName())) {
        // The old child is removed at once so that its name is free when the new widget is added
        // below.
        old->SetDead(true);
        children->RemoveDead();
    }
    (void)children->AddWidget(widget); // a refusal is said by the collection
}

void TWidgetChangePropertyValueSettingsCommand::LoadFromStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::LoadFromStorage(element);
    m_screenName = ReadTextAttr(element, "gamescreenname", "");
    m_widgetName = ReadTextAttr(element, "widgetname", "");
    m_paramName = ReadTextAttr(element, "paramname", "");
    m_value = ReadTextAttr(element, "value", "");
}

void TWidgetChangePropertyValueSettingsCommand::SaveToStorage(IHierStorage* element)
{
    TAbstractSettingsCommand::SaveToStorage(element);
    WriteTextAttr(element, "gamescreenname", m_screenName, true);
    WriteTextAttr(element, "widgetname", m_widgetName, true);
    WriteTextAttr(element, "paramname", m_paramName, true);
    WriteTextAttr(element, "value", m_value, true);
}

// Walks down from the window's own widgets, one name per level: "panel\ok" finds "panel" first and
// then "ok" among its children. A property is set only after the whole path was found.
void TWidgetChangePropertyValueSettingsCommand::Execute(IGameScreenOwner* owner)
{
    IWindow* window = ScreenWindow(owner, m_screenName);
    if (!window) return;
    Ref<IWidget> widget;
    IWidgetCollection* children = window->GetWidgets();
    for (const std::string& piece : SplitParams(m_widgetName, '\\')) {
        const std::string_view name = TrimBlanks(piece);
        // Blanks around a name are dropped and empty pieces skipped, so a leading or doubled
        // backslash changes nothing.
        if (name.empty()) continue;
        widget = children ? children->GetWidgetByName(name) : nullptr;
        if (!widget) {
            LogError(kTag, "no widget \"" + m_widgetName + "\" on screen \"" + m_screenName + "\"");
            return;
        }
        // Null for a widget without children; a further piece of the path is then reported as not
        // found.
        children = widget->GetWidgets();
    }
    // A path with no names in it leaves no widget, and nothing is set.
    if (widget) widget->SetProperty(m_paramName, TVariant(m_value));
}

// --- the command list -----------------------------------------------------------------------

void TSettingsCommandCollection::Init()
{
    TTypedCreationPersistItemCollection::Init();
    SetTagNames("commands", "command");
}

Ref<ISettingsCommand> TSettingsCommandCollection::GetCommand(const TVariant& key)
{
    return Items().GetAs<ISettingsCommand>(key);
}

bool TSettingsCommandCollection::AddCommand(Ref<ISettingsCommand> command)
{
    if (!command) return false;
    // The name is taken before the command is moved into the item.
    const std::string name = command->GetName();
    Ref<TAbstractObject> item(std::move(command));
    // A command without a name, or with one already taken, gets a second try with an empty name
    // and the flag set, so a repeated name alone does not drop it. The item is passed to both
    // calls and therefore not moved.
    return (!name.empty() && Items().Add(item, false, name)) || Items().Add(item, true, "");
}

// An unknown type costs just its own element: it is logged, and the load goes on with the next
// one.
void TSettingsCommandCollection::LoadItem(IHierStorage* element)
{
    Ref<TAbstractObject> object = CreateItem(element);
    Ref<ISettingsCommand> command = Query<ISettingsCommand>(object);
    if (!command) {
        LogError(kTag, "a command of type \"" + ReadTextAttr(element, "type", "") + "\" is skipped");
        return;
    }
    // Loaded before it is added, because AddCommand reads the name at that moment to file the
    // command under it.
    if (auto* persist = dynamic_cast<IHierPersist*>(object.Get())) persist->Load(element);
    (void)AddCommand(command);
}

// --- the files ------------------------------------------------------------------------------

void TCustomSettings::Init()
{
    TPersistObject::Init();
    SetTagName("custom_setting");
    // The other methods use the list without a test, so Init has to run before any of them.
    m_commands = Create<TSettingsCommandCollection>();
}

void TCustomSettings::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    m_fileName = ReadTextAttr(element, "filename", "");
    m_key = ReadTextAttr(element, "key", "");
}

void TCustomSettings::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    WriteTextAttr(element, "filename", m_fileName, true);
    // The key is written only when there is one, unlike the file name, which is written even when
    // empty.
    WriteTextAttr(element, "key", m_key, !m_key.empty());
}

void TCustomSettings::LoadSettingsFile(IEngine* engine)
{
    // Emptied before any check, so a file that is refused or cannot be read leaves no commands of
    // an earlier load for Execute to run.
    m_commands->Clear();
    if (!engine || m_fileName.empty()) return;
    // Checked before the engine opens anything.
    if (!IsInsideProgramFolder(m_fileName)) {
        LogError(kTag, "refused " + m_fileName + ": it lies outside the program folder");
        return;
    }
    std::string text;
    try {
        text = engine->ReadTextFile(m_fileName, m_key);
    } catch (const TEngineError& error) {
        LogError(kTag, m_fileName + " does not decipher: " + error.what());
        return;
    }
    // An empty result counts as a failed read, so an empty file is logged the same way.
    if (text.empty()) {
        LogError(kTag, "cannot read " + m_fileName);
        return;
    }
    (void)LoadCommandsFromText(text, m_fileName); // a failure is said there
}

// Replaces the list with the commands of a text; the source serves only to name the text in log
// lines. False means that no command list was reached. A load that an engine error breaks off
// still gives true, with the commands read up to then.
bool TCustomSettings::LoadCommandsFromText(std::string_view text, std::string_view source)
{
    m_commands->Clear();
    if (NamesFallbackStorage(text)) {
        LogError(kTag, "refused " + std::string(source) + ": it names a fall-back storage");
        return false;
    }
    Ref<IHierStorage> root = ParseElement(text, source);
    if (!root) return false;
    // The list must be a child of the root element, whose own name does not matter.
    Ref<IHierStorage> commands = root->GetChild("commands", 0);
    if (!commands) {
        LogError(kTag, std::string(source) + " holds no \"commands\"");
        return false;
    }
    try {
        m_commands->Load(commands.Get());
    } catch (const TEngineError& error) {
        // What loaded so far stays.
        LogError(kTag, std::string(source) + ": " + error.what());
    }
    return true;
}

void TCustomSettings::Execute(IGameScreenOwner* owner)
{
    if (!owner) return;
    // Held, so that a command that changes the list cannot pull a command from under its run.
    std::vector<Ref<ISettingsCommand>> commands;
    for (int i = 0; i < m_commands->GetCount(); ++i)
        if (Ref<ISettingsCommand> command = m_commands->GetCommand(TVariant(i))) commands.push_back(std::move(command));
    // Runs in list order, so a command can build on what an earlier one did, such as setting a
    // property of a widget just added.
    for (const Ref<ISettingsCommand>& command : commands) {
        // Caught for each command on its own, so one that fails does not stop those after it.
        // Exceptions of other types pass through to the caller.
        try {
            command->Execute(owner);
        } catch (const TEngineError& error) {
            LogError(kTag, std::string("a command of ") + m_fileName + " failed: " + error.what());
        }
    }
}

void TCustomSettingsCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("custom_settings", "custom_setting");
    SetItemClass<TCustomSettings>();
}

Ref<ICustomSettings> TCustomSettingsCollection::GetCustomSettings(const TVariant& key)
{
    return Items().GetAs<ICustomSettings>(key);
}

bool TCustomSettingsCollection::AddCustomSettings(Ref<ICustomSettings> settings)
{
    if (!settings) return false;
    const std::string name = settings->GetName();
    Ref<TAbstractObject> item(std::move(settings));
    // Entries are filed like commands: under their own name if it is free, otherwise by a second
    // try without it.
    return (!name.empty() && Items().Add(item, false, name)) || Items().Add(item, true, "");
}

// An object that is no settings entry turns into null in the query, which AddCustomSettings turns
// away.
void TCustomSettingsCollection::AddItem(const Ref<TAbstractObject>& object)
{
    (void)AddCustomSettings(Query<ICustomSettings>(object));
}

void TCustomSettingsCollection::RunCustomSettings(IEngine* engine, IGameScreenOwner* owner)
{
    // The entries are copied out first, so a command that changes this collection does not disturb
    // the run.
    std::vector<Ref<ICustomSettings>> items;
    for (int i = 0; i < GetCount(); ++i)
        if (Ref<ICustomSettings> settings = GetCustomSettings(TVariant(i))) items.push_back(std::move(settings));
    for (const Ref<ICustomSettings>& settings : items) {
        // Each file is loaded and run before the next is loaded, so a later one meets the screens
        // as the earlier ones left them. When loading fails, the list is empty and Execute has
        // nothing to do.
        settings->LoadSettingsFile(engine);
        settings->Execute(owner);
    }
}

} // namespace glint
