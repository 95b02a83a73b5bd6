// Params: one named variant value, and keyed collections of them. They carry the engine
// parameters, the game params and options, the values passed to and from screens, widget
// extras and the values of records. XML form: "params" holding "param" elements with "name"
// and "value"; values always read back as texts.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/param_iface.h"
#include "engine/services/persist.h"

namespace glint {

class TParam : public TPersistObject, public virtual IParam {
public:
    void Init() override;
    TVariant GetValue() const override { return m_value; }
    void SetValue(const TVariant& value) override { m_value = value; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    TVariant m_value;
};

class TParamCollection : public TPersistCollection, public virtual IParamCollection {
public:
    void Init() override;
    // Each pair of the init string becomes SetValue(name, value) with the value as text.
    void SetInitParam(const std::string& name, const std::string& value) override;

    Ref<IParam> GetParam(const TVariant& address) override;
    bool AddParam(Ref<IParam> param) override;
    void SetValue(std::string_view name, const TVariant& value) override;
    TVariant GetValue(std::string_view name, const TVariant& defaultValue) override;

    void LoadItem(IHierStorage* element) override;
    bool SaveItem(TAbstractObject* item, IHierStorage* element) override;
};

Ref<IParamCollection> NewParams();
// An independent copy in the source's order; nothing without a source.
Ref<IParamCollection> CloneParams(IParamCollection* source);

} // namespace glint
