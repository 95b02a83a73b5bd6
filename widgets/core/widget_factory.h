// Widget factories: named XML templates of one widget, kept by group widgets under
// "widgetfactories", from which code creates widgets at run time (CreateWidgetFromFactory up
// the owner chain). The caller's params fill a template either as macros (%name%) replaced in
// the text before it is parsed, or, with usemacros off, as properties set after loading
// (redefinedparams). Also the XML text of a widget.
#pragma once

#include <string>
#include <string_view>

#include "engine/services/persist.h"
#include "widgets/core/widget.h"

namespace glint {

class IHierStorage;
class IParamCollection;

class IWidgetFactory : public virtual INamedObject {
public:
    virtual std::string GetWidgetString() = 0;
    virtual void SetWidgetString(std::string_view text) = 0;
    // The template with every %name% of each param (in the params' order, exact case)
    // replaced by the param's value as text, escaped for XML.
    virtual std::string ExpandMacros(IParamCollection* params) = 0;
    // A new widget without owner, its stored flag off; nothing on any failure.
    virtual Ref<IWidget> CreateWidget(IParamCollection* params) = 0;
};

class IWidgetFactoryCollection : public virtual ICollection {
public:
    // By name (text) or index (integer); nothing when absent.
    virtual Ref<IWidgetFactory> GetFactory(const TVariant& key) = 0;
    // Under its name; false, with a log line, when the name is taken.
    [[nodiscard]] virtual bool AddFactory(Ref<IWidgetFactory> factory) = 0;
};

// Element "widgetfactory": the template is the inner XML of its child "widgetstring";
// "usemacros" (yes), "redefinedparams" (\property=param pairs, used without macros).
class TWidgetFactory : public TPersistObject, public virtual IWidgetFactory {
public:
    static constexpr std::string_view kTypeKey = "WidgetFactory";

    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    std::string GetWidgetString() override { return m_widgetString; }
    // NOTE: without macros the first parsed template stays in use.
    void SetWidgetString(std::string_view text) override { m_widgetString = std::string(text); }
    std::string ExpandMacros(IParamCollection* params) override;
    Ref<IWidget> CreateWidget(IParamCollection* params) override;

    bool GetUseMacros() const { return m_useMacros; }
    void SetUseMacros(bool useMacros) { m_useMacros = useMacros; }

private:
    // The template as a storage: parsed anew with macros, once (when it parses) without.
    Ref<IHierStorage> TemplateFor(IParamCollection* params);

    std::string m_widgetString;
    bool m_useMacros = true;
    Ref<IHierStorage> m_cachedTemplate;
    std::string m_redefinedParams;
};

// "widgetfactories" of "widgetfactory" elements, each created by its "type".
class TWidgetFactoryCollection : public TTypedCreationPersistItemCollection, public virtual IWidgetFactoryCollection {
public:
    void Init() override;
    Ref<IWidgetFactory> GetFactory(const TVariant& key) override;
    [[nodiscard]] bool AddFactory(Ref<IWidgetFactory> factory) override;

protected:
    void LoadItem(IHierStorage* element) override;
};

// The text with &, <, >, " and ' written as entities; a text without them comes back as it is.
std::string EscapeXmlText(std::string_view text);

// The widget saved into a new storage whose root element is "widget", as XML text; "" when it
// is not persistent or saving fails.
std::string WidgetToXmlText(IWidget* widget);

} // namespace glint
