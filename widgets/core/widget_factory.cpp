/*
 * Makes widgets from an XML template kept in the factory, and writes a widget back out as XML
 * text. CreateWidget gets a parsed template from TemplateFor, creates an object of the element's
 * type, loads it and returns it to the caller. Parameters reach the widget in one of two ways:
 * with macros they are put into the text before parsing; without macros they are set as properties
 * after loading, which lets the parsed template be cached. Failures to parse, create or load are
 * logged and yield nothing.
 */
#include "widgets/core/widget_factory.h"

#include <exception>

#include "engine/foundation/log.h"
#include "engine/foundation/param_iface.h"
#include "engine/foundation/text.h"
#include "engine/services/attributes.h"
#include "engine/storage/hier_storage.h"

namespace glint {

namespace {
constexpr std::string_view kTag = "widgets";
} // namespace

std::string EscapeXmlText(std::string_view text)
{
    if (text.find_first_of("&<>\"'") == std::string_view::npos) return std::string(text);
    std::string escaped;
    escaped.reserve(text.size() + 16);
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // Text that already holds entities does get its ampersands escaped.
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// --- TWidgetFactory -------------------------------------------------------------------------

void TWidgetFactory::Init()
{
    TPersistObject::Init();
    SetTagName("widgetfactory");
}

void TWidgetFactory::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    m_widgetString = element ? element->GetChildContent("widgetstring").ToText() : std::string();
    m_useMacros = ReadBoolAttr(element, "usemacros", true);
    m_redefinedParams = ReadTextAttr(element, "redefinedparams", "");
    // The cached tree belongs to the previous template text; kept, it would go on supplying the
    // old widget after a reload.
    m_cachedTemplate.Reset();
}

void TWidgetFactory::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    if (!element) return;
    try {
        element->SetChildContent("widgetstring", TVariant(m_widgetString));
    } catch (const std::exception& error) {
        LogError(kTag, "factory \"" + GetName() + "\": the template is not saved: " + error.what());
    }
    // The last argument is true only when the value differs from what loading assumes: true for
    // usemacros, empty for redefinedparams.
    WriteBoolAttr(element, "usemacros", m_useMacros, !m_useMacros);
    WriteTextAttr(element, "redefinedparams", m_redefinedParams, !m_redefinedParams.empty());
}

std::string TWidgetFactory::ExpandMacros(IParamCollection* params)
{
    std::string text = m_widgetString;
    if (!params) return text;
    // Params are replaced one after another over the whole text, so a value may hold the macro of
    // a later param. With a = %b% and then b = x, %a% ends as x; in the other order %b% stays in
    // the text.
    for (int i = 0; i < params->GetCount(); ++i) {
        Ref<IParam> param = params->GetParam(TVariant(i));
        if (!param) continue;
        const std::string macro = "%" + param->GetName() + "%";
        // Escaped: a value holding markup would otherwise break the template, and the widget
        // with it.
        const std::string value = EscapeXmlText(param->GetValue().ToText());
        // The search goes on behind the inserted value, so a value that contains its own macro
        // does not loop forever.
        for (std::size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + value.size()))
            text.replace(at, macro.size(), value);
    }
    return text;
}

Ref<IHierStorage> TWidgetFactory::TemplateFor(IParamCollection* params)
{
    try {
        // The text depends on the params, so this parse is not cached.
        if (m_useMacros) return ParseStorage(ExpandMacros(params));
        if (m_cachedTemplate) return m_cachedTemplate;
        Ref<IHierStorage> parsed = ParseStorage(m_widgetString);
        // Only a template that holds an element is kept: any other is parsed again next time.
        if (parsed && !parsed->GetName().empty()) m_cachedTemplate = parsed;
        return parsed;
    } catch (const std::exception& error) {
        LogError(kTag, "factory \"" + GetName() + "\": the template does not parse: " + error.what());
        return nullptr;
    }
}

Ref<IWidget> TWidgetFactory::CreateWidget(IParamCollection* params)
{
    Ref<IHierStorage> storage = TemplateFor(params);
    if (!storage) return nullptr;
    if (storage->GetName().empty()) {
        LogError(kTag, "factory \"" + GetName() + "\": the template holds no widget element");
        return nullptr;
    }
    Ref<IWidget> widget;
    const std::string type = ReadTextAttr(storage.Get(), "type", "");
    try {
        widget = Query<IWidget>(CreateNamedObject(type, ReadTextAttr(storage.Get(), "name", "")));
        if (!widget) {
            LogError(kTag, "factory \"" + GetName() + "\": \"" + type + "\" is not a widget kind");
            return nullptr;
        }
        if (auto* persist = dynamic_cast<IHierPersist*>(widget.Get())) persist->Load(storage.Get());
    } catch (const std::exception& error) {
        LogError(kTag, "factory \"" + GetName() + "\": the widget does not load: " + error.what());
        return nullptr;
    }
    // With macros the params are already in the text. Here a pair's name is the widget property
    // and its value the param to read: a pair with name caption and value title sets caption from
    // the param title.
    if (!m_useMacros && params && !m_redefinedParams.empty()) {
        for (const TTextPair& pair : ParsePairs(m_redefinedParams)) {
            // Caught per pair, so one property that fails costs neither the other pairs nor the
            // widget.
            try {
                widget->SetProperty(pair.name, params->GetValue(pair.value, TVariant()));
            } catch (const std::exception& error) {
                LogError(kTag, "factory \"" + GetName() + "\": redefined param \"" + pair.name + "\" skipped: " +
                                   error.what());
            }
        }
    }
    if (auto* stored = dynamic_cast<IHierPersistObject*>(widget.Get())) stored->SetStored(false);
    return widget;
}

// --- TWidgetFactoryCollection -----------------------------------------------------------------

void TWidgetFactoryCollection::Init()
{
    TTypedCreationPersistItemCollection::Init();
    SetTagNames("widgetfactories", "widgetfactory");
}

Ref<IWidgetFactory> TWidgetFactoryCollection::GetFactory(const TVariant& key)
{
    return Items().GetAs<IWidgetFactory>(key);
}

bool TWidgetFactoryCollection::AddFactory(Ref<IWidgetFactory> factory)
{
    if (!factory) return false;
    const std::string name = factory->GetName();
    if (Items().Add(Ref<TAbstractObject>(static_cast<TAbstractObject*>(factory.Get())), false, name)) return true;
    LogError(kTag, "factory \"" + name + "\" is refused: another factory has that name");
    return false;
}

void TWidgetFactoryCollection::LoadItem(IHierStorage* element)
{
    Ref<IWidgetFactory> factory = Query<IWidgetFactory>(CreateItem(element));
    if (!factory) {
        LogError(kTag, "factory \"" + ReadTextAttr(element, "name", "") + "\": \"" +
                           ReadTextAttr(element, "type", "") + "\" is not a widget factory");
        return;
    }
    // Loaded first, because AddFactory takes the factory's name as its key.
    if (auto* persist = dynamic_cast<IHierPersist*>(factory.Get())) persist->Load(element);
    (void)AddFactory(factory);
}

// --- widget text ------------------------------------------------------------------------------

std::string WidgetToXmlText(IWidget* widget)
{
    // The cast also gives null for a null widget, so that case returns empty text as well, and the
    // error message below can ask the widget for its name.
    auto* persist = dynamic_cast<IHierPersist*>(widget);
    if (!persist) return {};
    try {
        Ref<IHierStorageRoot> root = NewStorage("widget");
        Ref<IHierStorage> element = Query<IHierStorage>(root);
        if (!element) return {};
        persist->Save(element.Get());
        return root->SaveToText();
    } catch (const std::exception& error) {
        LogError(kTag, "widget \"" + widget->GetName() + "\" cannot be written as XML: " + error.what());
        return {};
    }
}

} // namespace glint
