// Writes small zip archives for the data-path tests with minizip's zip half, including
// members whose stored sizes or checksums lie about what they hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace glint::test {

struct ZipMember {
    std::string name;
    std::string bytes;
    // Set: the member is stored raw with these declared values instead of the true ones.
    std::optional<uint64_t> declaredSize = std::nullopt;
    std::optional<uint32_t> declaredCrc = std::nullopt;
};

// Deflates each member (stores it raw when a declared value is given). Throws on failure.
void WriteZip(const std::filesystem::path& file, const std::vector<ZipMember>& members);

} // namespace glint::test
