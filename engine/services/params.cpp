/*
 * Implements named values and the collections that key them by name. Init strings, loaded elements
 * and copies all go through the collection's SetValue, which updates the param found under the
 * name or creates one. Saving writes each value in its text form, so a number or boolean loses its
 * type on the way through storage.
 */
#include "engine/services/params.h"

#include "engine/services/attributes.h"

namespace glint {

void TParam::Init()
{
    TPersistObject::Init();
    SetTagName("param");
}

void TParam::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    m_value = TVariant(ReadTextAttr(element, "value", ""));
}

void TParam::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    // Written unconditionally, so an empty value is stored as "".
    WriteTextAttr(element, "value", m_value.ToText(), true);
}

void TParamCollection::Init()
{
    TPersistCollection::Init();
    SetTagNames("params", "param");
}

void TParamCollection::SetInitParam(const std::string& name, const std::string& value)
{
    SetValue(name, TVariant(value));
}

Ref<IParam> TParamCollection::GetParam(const TVariant& address) { return Items().GetAs<IParam>(address); }

bool TParamCollection::AddParam(Ref<IParam> param)
{
    if (!param) return false;
    const std::string name = param->GetName();
    // The key is the name held at this moment, so a param needs its name before it is added.
    return Items().Add(Ref<TAbstractObject>(param), false, name);
}

void TParamCollection::SetValue(std::string_view name, const TVariant& value)
{
    if (Ref<IParam> param = Items().GetAs<IParam>(TVariant(name))) {
        // Changes the existing param in place: it keeps its position, and holders of a reference
        // to it see the new value.
        param->SetValue(value);
        return;
    }
    Ref<TParam> param = Create<TParam>();
    param->SetName(std::string(name));
    param->SetValue(value);
    AddParam(param);
}

TVariant TParamCollection::GetValue(std::string_view name, const TVariant& defaultValue)
{
    Ref<IParam> param = Items().GetAs<IParam>(TVariant(name));
    // The default stands in only for a missing param; one holding an empty or null value returns
    // that.
    return param ? param->GetValue() : defaultValue;
}

void TParamCollection::LoadItem(IHierStorage* element)
{
    // A second param of the same name (any case) keeps the first's place and takes the later value.
    SetValue(ReadTextAttr(element, "name", ""), TVariant(ReadTextAttr(element, "value", "")));
}

bool TParamCollection::SaveItem(TAbstractObject* item, IHierStorage* element)
{
    auto* param = dynamic_cast<IParam*>(item);
    if (!param) return false;
    WriteTextAttr(element, "name", param->GetName(), true);
    WriteTextAttr(element, "value", param->GetValue().ToText(), true);
    return true;
}

Ref<IParamCollection> NewParams() { return Create<TParamCollection>(); }

Ref<IParamCollection> CloneParams(IParamCollection* source)
{
    if (!source) return nullptr;
    Ref<IParamCollection> copy = NewParams();
    // SetValue creates new params in the copy, so later changes there leave the source alone. Only
    // name and value are carried over.
    for (int i = 0; i < source->GetCount(); ++i)
        if (Ref<IParam> param = source->GetParam(TVariant(i))) copy->SetValue(param->GetName(), param->GetValue());
    return copy;
}

} // namespace glint
