/*
 * Turns a data path into a stream. OpenDataStream normalises the path, then either checks the
 * location and creates a plain file, or, for reading, asks the cached TResourceReader and
 * otherwise walks from the deepest folder upward, building a reader for each candidate root until
 * one delivers the rest of the path as a member. A reader settles in its constructor whether its
 * root is a folder or an archive; minizip reads archives through callbacks over a TStream. The
 * archive extension and the cached reader are process-wide state, so the extension must be set
 * before a path that relies on it is opened.
 */
#include "engine/storage/data_path.h"

#include <unzip.h>

#include <cstdint>
#include <string>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/storage/app_path.h"
#include "engine/storage/file_system.h"
#include "engine/storage/program_resources.h"
#include "engine/storage/stream.h"

namespace glint {

namespace {

constexpr char kTag[] = "storage";
constexpr std::string_view kResourcePrefix = "res:";

// A function-local static is built on first use, so the extension can be set or read during
// start-up whatever the order in which other statics are built.
std::string& ArchiveExtension()
{
    static std::string extension;
    return extension;
}

std::unique_ptr<TResourceReader>& CachedReader()
{
    static std::unique_ptr<TResourceReader> reader;
    return reader;
}

// minizip reads its archive through these callbacks from one of our streams; the stream
// pointer travels as the "file name" and minizip never frees it.
voidpf ZCALLBACK ZipOpen(voidpf, const void* stream, int) { return const_cast<void*>(stream); }

uLong ZCALLBACK ZipRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(static_cast<TStream*>(stream)->Read(buffer, size));
}

// minizip's table has a slot for writing, but the archive is opened for reading; reporting 0 bytes
// written makes a stray write count as failed.
uLong ZCALLBACK ZipWrite(voidpf, voidpf, const void*, uLong) { return 0; }

// A negative position, the stream's failure, becomes the all-ones value, since ZPOS64_T is
// unsigned and has no negative to return.
ZPOS64_T ZCALLBACK ZipTell(voidpf, voidpf stream)
{
    const int64_t position = static_cast<TStream*>(stream)->GetPosition();
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

// minizip takes 0 as success and anything else as failure, while the stream's Seek returns a
// position, negative on failure; the last line converts between the two.
long ZCALLBACK ZipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    // Offsets come from the archive's own headers: refuse those that do not fit.
    if (offset > static_cast<ZPOS64_T>(INT64_MAX)) return -1;
    TSeekOrigin from = TSeekOrigin::Begin;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) from = TSeekOrigin::Current;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) from = TSeekOrigin::End;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    return static_cast<TStream*>(stream)->Seek(static_cast<int64_t>(offset), from) < 0 ? -1 : 0;
}

// Closing does nothing because Archive owns the stream and destroys it itself; deleting it here as
// well would free it twice.
int ZCALLBACK ZipClose(voidpf, voidpf) { return 0; }

int ZCALLBACK ZipError(voidpf, voidpf) { return 0; }

} // namespace

// Ties the minizip handle to the stream it reads from. The destructor body runs before the members
// are destroyed, so unzClose still finds a live stream behind its callbacks.
struct TResourceReader::Archive {
    std::unique_ptr<TStream> stream;
    unzFile zip = nullptr;
    ~Archive()
    {
        if (zip != nullptr) unzClose(zip);
    }
};

// The extension is consulted while a reader is being constructed, so changing it leaves the cached
// reader as it is; FreeCachedReader makes the next read search afresh.
void SetDataArchiveExtension(std::string_view extension) { ArchiveExtension() = std::string(extension); }

std::string NormalizeDataPath(std::string_view path)
{
    std::string out = ToDataPath(path);
    static constexpr std::string_view kAppPath = "%apppath%";
    std::string appPath;
    // The search resumes behind the inserted text, so a program folder that itself contains the
    // placeholder is not expanded again without end. With the folder "\opt\game",
    // "%apppath%/a.ini" becomes "\opt\game\a.ini".
    for (std::size_t at = out.find(kAppPath); at != std::string::npos; at = out.find(kAppPath, at)) {
        if (appPath.empty()) appPath = GetAppPath();
        out.replace(at, kAppPath.size(), appPath);
        at += appPath.size();
    }
    return out;
}

// Tries the root as a folder, a program resource, a file, and last a file with the archive
// extension; the first match wins, so a real folder hides an archive of the same name. Each early
// return leaves the kind at None, which the search in OpenDataStream takes as "go one folder up".
TResourceReader::TResourceReader(std::string root) : m_root(std::move(root))
{
    if (FolderExists(m_root)) {
        m_kind = Kind::Folder;
        return;
    }
    std::unique_ptr<TStream> stream;
    std::string source;
    if (StartsWithText(m_root, kResourcePrefix)) {
        const TProgramResource* resource = FindProgramResource(std::string_view(m_root).substr(kResourcePrefix.size()));
        if (resource == nullptr) return;
        stream = std::make_unique<TMemoryStream>(
            std::string(reinterpret_cast<const char*>(resource->bytes), resource->size));
        source = m_root;
    } else if (FileExists(m_root)) {
        // With the extension ".kdt", the root ".\data" is tried as ".\data" and then as
        // ".\data.kdt". An empty extension is ruled out, as it would only repeat the test that
        // just failed.
        source = m_root;
    } else if (const std::string withExtension = m_root + ArchiveExtension();
               !ArchiveExtension().empty() && FileExists(withExtension)) {
        source = withExtension;
    } else {
        return;
    }
    // A resource already has its memory stream at this point; the other sources are opened from
    // disk here.
    if (!stream) stream = TBufferedFileStream::Open(ResolveNativePath(source));
    if (!stream) return;

    auto archive = std::make_unique<Archive>();
    archive->stream = std::move(stream);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = ZipOpen;
    functions.zread_file = ZipRead;
    functions.zwrite_file = ZipWrite;
    functions.ztell64_file = ZipTell;
    functions.zseek64_file = ZipSeek;
    functions.zclose_file = ZipClose;
    functions.zerror_file = ZipError;
    functions.opaque = nullptr;
    // The first argument is handed on to ZipOpen as the "file name", which is how the stream
    // pointer reaches the other callbacks.
    archive->zip = unzOpen2_64(archive->stream.get(), &functions);
    if (archive->zip == nullptr) {
        LogError(kTag, "not a readable zip archive: " + source);
        return;
    }
    // The kind changes only once minizip has accepted the archive, so Kind::Archive implies that
    // m_archive and its zip handle are set; OpenArchiveMember relies on this without testing.
    m_archive = std::move(archive);
    m_kind = Kind::Archive;
}

// Defined here because the unique_ptr needs the complete Archive type to destroy it, and the
// header merely declares that type.
TResourceReader::~TResourceReader() = default;

std::unique_ptr<TStream> TResourceReader::OpenMember(std::string_view memberPath)
{
    switch (m_kind) {
    case Kind::Folder:
        return TFileStream::OpenForReading(ResolveNativePath(m_root + "\\" + std::string(memberPath)));
    case Kind::Archive:
        return OpenArchiveMember(memberPath);
    case Kind::None:
        break;
    }
    return nullptr;
}

// Unpacks the member into a memory stream that owns its bytes. The result therefore stays valid
// when this reader is dropped from the cache, and the handle, which has one current member at a
// time, is free for the next call. A name that is not found gives nothing silently, since the
// search probes many roots; later failures are logged.
std::unique_ptr<TStream> TResourceReader::OpenArchiveMember(std::string_view memberPath)
{
    // Zip archives store names with "/" between components, while member paths arrive with "\".
    const std::string name = ToNativePath(memberPath);
    unzFile zip = m_archive->zip;
    // 2: names compare without regard to case.
    if (name.empty() || unzLocateFile(zip, name.c_str(), 2) != UNZ_OK) return nullptr;
    const auto fail = [&](const char* what) -> std::unique_ptr<TStream> {
        LogError(kTag, "archive " + m_root + ", member " + name + ": " + what);
        return nullptr;
    };
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return fail("unreadable entry");
    }
    if (info.uncompressed_size > kMaxMemberSize) return fail("larger than a data file may be");
    if (unzOpenCurrentFile(zip) != UNZ_OK) return fail("cannot be opened");

    // NOTE: the declared size is what the archive claims, not what it holds: the buffer grows
    // with what is actually read, never ahead of it.
    const auto size = static_cast<std::size_t>(info.uncompressed_size);
    // A member of 150000 bytes is read as 65536, 65536 and 18928 bytes. An empty member skips the
    // loop and gives an empty stream.
    constexpr std::size_t kChunk = 64 * 1024;
    std::string bytes;
    while (bytes.size() < size) {
        const std::size_t want = std::min(kChunk, size - bytes.size());
        const std::size_t done = bytes.size();
        bytes.resize(done + want);
        const int got = unzReadCurrentFile(zip, bytes.data() + done, static_cast<unsigned>(want));
        // End of data and a read error both end the loop with the unread part cut off; the size
        // test after closing then reports them.
        if (got <= 0) {
            bytes.resize(done);
            break;
        }
        bytes.resize(done + static_cast<std::size_t>(got));
    }
    // Closed before any of the checks, so that a failure does not leave the member open in the
    // shared handle. minizip compares the CRC only when the whole member was read, hence the test
    // for missing bytes comes first.
    const int closed = unzCloseCurrentFile(zip);
    if (bytes.size() < size) return fail("holds fewer bytes than it declares");
    if (closed == UNZ_CRCERROR) return fail("fails its CRC check");
    if (closed != UNZ_OK) return fail("damaged");
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

std::unique_ptr<TStream> OpenDataStream(std::string_view path, bool forReading)
{
    std::string dataPath = NormalizeDataPath(path);
    const bool resource = StartsWithText(dataPath, kResourcePrefix);
    if (!forReading) {
        if (resource) return nullptr;
        if (!IsWritableLocation(dataPath)) throw TEngineError("refused to create a file outside the program and user folders: " + dataPath);
        std::unique_ptr<TStream> stream = TFileStream::Create(ResolveNativePath(dataPath));
        if (!stream) throw TEngineError("cannot create file " + dataPath);
        return stream;
    }

    // A bare name gets a folder part, so that the upward walk finds a separator to cut at: "a.ini"
    // is looked up as member "a.ini" of root ".".
    if (dataPath.find('\\') == std::string::npos) dataPath.insert(0, ".\\");

    std::unique_ptr<TResourceReader>& cached = CachedReader();
    if (cached) {
        const std::string& root = cached->GetRoot();
        // The separator test keeps a root from matching a longer name: root ".\data" takes
        // ".\data\a.txt" but not ".\database\a.txt".
        if (dataPath.size() > root.size() && dataPath[root.size()] == '\\' && StartsWithText(dataPath, root)) {
            return cached->OpenMember(std::string_view(dataPath).substr(root.size() + 1));
        }
    }

    // From the deepest folder up: the first reader whose root holds the rest as a member.
    std::string root = dataPath;
    // For ".\data\img\a.png" the pairs tried are ".\data\img" with "a.png", ".\data" with
    // "img\a.png", and "." with "data\img\a.png".
    std::string member;
    for (auto cut = root.rfind('\\'); cut != std::string::npos; cut = root.rfind('\\')) {
        member = member.empty() ? root.substr(cut + 1) : root.substr(cut + 1) + "\\" + member;
        root.erase(cut);
        auto reader = std::make_unique<TResourceReader>(root);
        if (reader->GetKind() == TResourceReader::Kind::None) continue;
        if (std::unique_ptr<TStream> stream = reader->OpenMember(member)) {
            // The cache is replaced on success alone, so a failed search keeps the previous
            // reader. A reader whose root exists but lacks the member is discarded and the walk
            // goes on.
            cached = std::move(reader);
            return stream;
        }
    }
    return nullptr;
}

// An empty file and one that cannot be read give the same result; callers that must tell them
// apart need OpenDataStream.
std::string ReadDataFile(std::string_view path)
{
    std::unique_ptr<TStream> stream = OpenDataStream(path, true);
    if (!stream) return {};
    return ReadToEnd(*stream).value_or(std::string());
}

void FreeCachedReader() { CachedReader().reset(); }

} // namespace glint
