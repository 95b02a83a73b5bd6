/*
 * Builds a zip file from members held in memory, opening, writing and closing one entry at a time.
 * Members with a declared size or checksum are stored raw, because minizip accepts such values
 * from the caller only at a raw close; the others are deflated and minizip computes both values
 * itself.
 */
#include "zip_writer.h"

#include <zip.h>
#include <zlib.h>

#include <stdexcept>

namespace glint::test {

void WriteZip(const std::filesystem::path& file, const std::vector<ZipMember>& members)
{
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw std::runtime_error("zipOpen64 failed for " + file.string());
    for (const ZipMember& m : members) {
        zip_fileinfo info{};
        // Tests whether a value is present, so a declared size or checksum of 0 also selects raw.
        const bool raw = m.declaredSize || m.declaredCrc;
        int ok = zipOpenNewFileInZip2(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      raw ? 0 : Z_DEFLATED, raw ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0);
        if (ok == ZIP_OK && !m.bytes.empty()) {
            ok = zipWriteInFileInZip(zip, m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        }
        if (ok == ZIP_OK) {
            if (raw) {
                const uLong trueCrc = crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()),
                                            static_cast<uInt>(m.bytes.size()));
                // The field left unset falls back to the truth: "abc" with declaredSize 100 claims
                // 100 bytes but keeps its correct CRC.
                ok = zipCloseFileInZipRaw64(zip, m.declaredSize.value_or(m.bytes.size()),
                                            m.declaredCrc.value_or(static_cast<uint32_t>(trueCrc)));
            } else {
                ok = zipCloseFileInZip(zip);
            }
        }
        if (ok != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("writing member " + m.name + " failed");
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed");
}

} // namespace glint::test
