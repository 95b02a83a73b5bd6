// Data paths and data streams: every data file is named by a data path and opened here. A
// path names a plain file, a member of a zip archive that stands in for a folder (the folder's
// name plus the data-archive extension), or a member of an archive built into the program
// ("res:NAME\member"). "/" and "\" both separate components; "%apppath%" is the program folder.
//
// The reader (folder or archive) that last delivered a file is kept: a path below its root is
// then looked up there only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace glint {

class TStream;

// The extension of archives that stand in for folders, with its dot (".kdt"); none at first.
void SetDataArchiveExtension(std::string_view extension);

// "/" made "\" and every "%apppath%" (exact case) replaced by the program folder.
std::string NormalizeDataPath(std::string_view path);

// Reading: the stream of the file, or nothing; never raises. Writing: creates the file (an
// existing one is truncated), nothing for a "res:" path; a file that cannot be created raises
// TEngineError.
std::unique_ptr<TStream> OpenDataStream(std::string_view path, bool forReading);
// The whole file, or "" when it cannot be opened or read.
std::string ReadDataFile(std::string_view path);

// Drops the cached reader (program end; tests that change the files under it).
void FreeCachedReader();

// The reader of one root: a folder, or a zip archive (a file, the root plus the data-archive
// extension, or a program resource for "res:NAME").
class TResourceReader {
public:
    enum class Kind { None, Folder, Archive };

    explicit TResourceReader(std::string root);
    ~TResourceReader();
    TResourceReader(const TResourceReader&) = delete;
    TResourceReader& operator=(const TResourceReader&) = delete;

    Kind GetKind() const { return m_kind; }
    const std::string& GetRoot() const { return m_root; }

    // The member's bytes as a stream, or nothing. Archive members are matched without regard
    // to case and read whole; one that is missing, damaged, or larger than kMaxMemberSize
    // gives nothing.
    std::unique_ptr<TStream> OpenMember(std::string_view memberPath);

    static constexpr unsigned long long kMaxMemberSize = 256ull << 20;

private:
    struct Archive;

    std::unique_ptr<TStream> OpenArchiveMember(std::string_view memberPath);

    std::string m_root;
    Kind m_kind = Kind::None;
    std::unique_ptr<Archive> m_archive;
};

} // namespace glint
