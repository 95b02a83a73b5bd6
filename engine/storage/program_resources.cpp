#include "engine/storage/program_resources.h"

#include "engine/foundation/text.h"

namespace glint {

namespace {

std::span<const ProgramResource>& Table()
{
    static std::span<const ProgramResource> table;
    return table;
}

} // namespace

void SetProgramResources(std::span<const ProgramResource> table) { Table() = table; }

const ProgramResource* FindProgramResource(std::string_view name)
{
    for (const ProgramResource& resource : Table()) {
        if (SameTextAscii(resource.name, name)) return &resource;
    }
    return nullptr;
}

} // namespace glint
