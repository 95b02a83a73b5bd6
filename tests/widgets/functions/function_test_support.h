// Helpers of the function tests: the function kinds registered once, functions made from a
// type key and a table of static cells, and functions loaded from XML text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/convert.h"
#include "engine/foundation/registry.h"
#include "engine/services/persist.h"
#include "engine/storage/hier_storage.h"
#include "widgets/functions/function.h"
#include "widgets/functions/function_registry.h"

namespace glint::test {

inline void EnsureFunctionClasses()
{
    if (!IsTypeKeyRegistered("function_sum")) RegisterFunctionClasses();
}

// Columns of static cells, outer index the column: {{results...}, {inputs...}, {...}}.
using Columns = std::vector<std::vector<float>>;

// A function of that kind whose every cell is static ("c<col>r<row>"), set up without owner.
inline Ref<IFunction> MakeFunction(std::string_view type, const Columns& columns)
{
    EnsureFunctionClasses();
    Ref<IFunction> function = Query<IFunction>(CreateByTypeString(type));
    if (!function) return nullptr;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t r = 0; r < columns[c].size(); ++r) {
            const std::string name = "c" + std::to_string(c) + "r" + std::to_string(r);
            function->GetParamSpace()->AddParamDef(name, static_cast<int>(c), static_cast<int>(r), true, "",
                                                   columns[c][r]);
        }
    }
    function->SetOwner(nullptr);
    return function;
}

// The function an XML element describes (its "type" and "name" attributes), not yet set up.
inline Ref<IFunction> LoadFunction(std::string_view xml)
{
    EnsureFunctionClasses();
    Ref<IHierStorage> element = ParseStorage(xml);
    return Query<IFunction>(CreateTypedFromElement(element.Get()));
}

// A "paramdef" element of a static cell.
inline std::string StaticDef(std::string_view name, int col, int row, float value)
{
    return "<paramdef name=\"" + std::string(name) + "\" col=\"" + std::to_string(col) + "\" row=\"" +
           std::to_string(row) + "\" static=\"yes\" value=\"" + FormatFloat(value) + "\"/>";
}

// The "paramspace" element around defs.
inline std::string Space(std::string_view defs)
{
    return "<paramspace><paramdefs>" + std::string(defs) + "</paramdefs></paramspace>";
}

} // namespace glint::test
