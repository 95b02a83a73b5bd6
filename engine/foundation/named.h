// Objects with a name: INamedObject is answered by every named data object.
#pragma once

#include <string>

#include "engine/foundation/object.h"

namespace glint {

class INamedObject : public virtual TAbstractObject {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
};

} // namespace glint
