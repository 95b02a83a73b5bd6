// Interfaces of params and param collections: named variant values, and keyed sets of them.
// Declared here so that low layers (surfaces) can write into a collection without depending
// on the persistence that implements them.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/variant.h"

namespace glint {

class IParam : public virtual INamedObject {
public:
    virtual TVariant GetValue() const = 0;
    virtual void SetValue(const TVariant& value) = 0;
};

class IParamCollection : public virtual ICollection {
public:
    // By position (integer) or name (text); nothing when absent.
    virtual Ref<IParam> GetParam(const TVariant& address) = 0;
    // Appends under the param's own name; a name already present is refused (false).
    virtual bool AddParam(Ref<IParam> param) = 0;
    // Sets the named param's value, appending a new param when there is none.
    virtual void SetValue(std::string_view name, const TVariant& value) = 0;
    // The named param's value (even when empty); the default when there is no such param.
    virtual TVariant GetValue(std::string_view name, const TVariant& defaultValue) = 0;
};

} // namespace glint
