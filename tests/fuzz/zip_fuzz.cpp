// Archives standing in for data folders come from disk: any bytes must open as a zip or fail
// cleanly, and every member read must stay within what the archive holds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/storage/data_path.h"
#include "engine/storage/program_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const glint::TProgramResource table[] = {{"FUZZ", data, size}};
    glint::SetProgramResources(table);
    for (const char* member : {"res:FUZZ\\a.txt", "res:FUZZ\\dir\\B.XML", "res:FUZZ\\x"})
        (void)glint::ReadDataFile(member);
    glint::FreeCachedReader();
    glint::SetProgramResources({});
    return 0;
}
