// Program resources: zip archives built into the executable, reached by the data paths
// "res:NAME\member". The build embeds them (EmbedArchives.cmake, glint_embed_archives) into a
// generated table; the program hands that table over once at start.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace glint {

struct TProgramResource {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

// The table stays owned by the caller (the generated one is static) and must outlive its use.
void SetProgramResources(std::span<const TProgramResource> table);
// By name without regard to ASCII case; nothing when the program holds none of that name.
const TProgramResource* FindProgramResource(std::string_view name);

// Defined by the source that glint_embed_archives generates for a program: its table.
std::span<const TProgramResource> EmbeddedProgramResources();

} // namespace glint
