/*
 * Keeps one process-wide view of the embedded archive table and scans it in order, so the first
 * match wins and a lookup before registration finds nothing.
 */
#include "engine/storage/program_resources.h"

#include "engine/foundation/text.h"

namespace glint {

namespace {

std::span<const TProgramResource>& Table()
{
    static std::span<const TProgramResource> table;
    return table;
}

} // namespace

void SetProgramResources(std::span<const TProgramResource> table) { Table() = table; }

const TProgramResource* FindProgramResource(std::string_view name)
{
    for (const TProgramResource& resource : Table()) {
        if (SameTextAscii(resource.name, name)) return &resource;
    }
    return nullptr;
}

} // namespace glint
