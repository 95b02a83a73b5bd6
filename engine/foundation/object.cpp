/*
 * Runs the construction hooks, defaults first and then the init string's pairs, so a pair can
 * override what Init set.
 */
#include "engine/foundation/object.h"

#include "engine/foundation/text.h"

namespace glint {

void TAbstractObject::SetInitParam(const std::string&, const std::string&) {}

void TAbstractObject::Construct(std::string_view initString)
{
    Init();
    if (initString.empty()) return;
    for (const TTextPair& pair : ParsePairs(initString, '\\', '=')) SetInitParam(pair.name, pair.value);
}

} // namespace glint
