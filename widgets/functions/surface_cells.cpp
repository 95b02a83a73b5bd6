/*
 * Keeps one table, shared by all callers, from whole-number handles to surface references. Binding
 * takes the next free number and returns it as a float. Lookup and release first turn the float
 * back into a key, so a value that is no exact handle finds nothing.
 */
#include "widgets/functions/surface_cells.h"

#include <cstdint>
#include <unordered_map>

#include "engine/surface/surface.h"

namespace glint {

namespace {

// Every whole number up to 2^24 is exact in a float.
constexpr uint32_t kMaxHandle = uint32_t{1} << 24;

struct TSurfaceTable {
    std::unordered_map<uint32_t, Ref<ISurface>> surfaces;
    uint32_t next = 1;
};

TSurfaceTable& Table()
{
    static TSurfaceTable table;
    return table;
}

// The handle a value names; 0 when it names none.
uint32_t HandleOf(float value)
{
    // The negated test also turns away NaN, and both bounds precede the cast, which is undefined
    // for a float out of range.
    if (!(value >= 1.0f) || value > static_cast<float>(kMaxHandle)) return 0;
    const auto handle = static_cast<uint32_t>(value);
    return static_cast<float>(handle) == value ? handle : 0;
}

} // namespace

float BindSurfaceCell(Ref<ISurface> surface)
{
    if (!surface) return 0.0f;
    TSurfaceTable& table = Table();
    // A full table would leave the search below without a free number to stop at.
    if (table.surfaces.size() >= kMaxHandle) return 0.0f;
    while (table.surfaces.count(table.next) != 0) table.next = table.next >= kMaxHandle ? 1 : table.next + 1;
    const uint32_t handle = table.next;
    table.surfaces.emplace(handle, std::move(surface));
    table.next = handle >= kMaxHandle ? 1 : handle + 1;
    return static_cast<float>(handle);
}

void ReleaseSurfaceCell(float handle)
{
    if (const uint32_t key = HandleOf(handle)) Table().surfaces.erase(key);
}

Ref<ISurface> SurfaceOfCell(float value)
{
    const uint32_t key = HandleOf(value);
    if (key == 0) return nullptr;
    TSurfaceTable& table = Table();
    const auto found = table.surfaces.find(key);
    return found == table.surfaces.end() ? nullptr : found->second;
}

} // namespace glint
