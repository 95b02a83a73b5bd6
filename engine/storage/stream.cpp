/*
 * Moves bytes between callers and either an owned string or a POSIX descriptor, behind one stream
 * interface. ReadToEnd works on top of that interface: it sizes its buffer from the stream's size
 * and position, then loops on Read until the buffer is full. The buffered reader is layered over
 * the plain file stream and reconciles the descriptor's offset with the bytes its buffer still
 * holds. Failed system calls come back as null, -1 or a short count.
 */
#include "engine/storage/stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glint {

std::optional<std::string> ReadToEnd(TStream& stream)
{
    const int64_t size = stream.GetSize();
    const int64_t position = stream.GetPosition();
    if (size < 0 || position < 0) return std::nullopt;
    // A position at or past the end is a valid empty rest, not a failure; returning here also
    // keeps the size computed below from going negative.
    if (position >= size) return std::string();
    std::string bytes(static_cast<std::size_t>(size - position), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t got = stream.Read(bytes.data() + done, bytes.size() - done);
        // No bytes before the announced size was reached means a read error or a file that shrank;
        // the part already read is dropped instead of passing for the whole.
        if (got == 0) return std::nullopt;
        done += got;
    }
    return bytes;
}

namespace {

// A descriptor for reading, or -1. Only regular files: a folder, a pipe or a device is not a
// data file (a device could be read without end).
int OpenRegularFile(const std::string& nativePath)
{
    // O_NONBLOCK keeps the open itself from waiting on a pipe; it means nothing to a file.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    // Checks the opened descriptor, not the path, so the file tested is the very one that gets
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// --- TMemoryStream ---

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // Seek may have left the position past the end; without this test the subtraction below would
    // wrap around.
    if (m_position >= m_bytes.size()) return 0;
    const std::size_t n = std::min(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0) return 0;
    // Writing after a seek past the end fills the gap with zero bytes: 3 bytes held, position 5, 2
    // written gives 7 bytes, of which the fourth and fifth are zero.
    if (m_position > m_bytes.size()) m_bytes.resize(m_position, '\0');
    const std::size_t overwrite = std::min(count, m_bytes.size() - m_position);
    // Overwrites what lies under the position and grows by the rest: with 10 bytes, position 8 and
    // count 5, two bytes are replaced and the size becomes 13.
    m_bytes.replace(m_position, overwrite, static_cast<const char*>(buffer), count);
    m_position += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = static_cast<int64_t>(m_position);
    else if (origin == TSeekOrigin::End) base = static_cast<int64_t>(m_bytes.size());
    // Offsets come from archive headers; keep the sum from overflowing.
    if (offset > 0 && base > INT64_MAX - offset) return -1;
    const int64_t target = base + offset;
    // A refused seek leaves the position where it was.
    if (target < 0) return -1;
    m_position = static_cast<std::size_t>(target);
    return target;
}

// --- TFileStream ---

std::unique_ptr<TFileStream> TFileStream::OpenForReading(const std::string& nativePath)
{
    const int fd = OpenRegularFile(nativePath);
    if (fd < 0) return nullptr;
    return std::unique_ptr<TFileStream>(new TFileStream(fd));
}

std::unique_ptr<TFileStream> TFileStream::Create(const std::string& nativePath)
{
    const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::unique_ptr<TFileStream>(new TFileStream(fd));
}

TFileStream::~TFileStream() { ::close(m_fd); }

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        // An interrupted call is retried; any other error looks to the caller like the end of the
        // file.
        if (errno != EINTR) return 0;
    }
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // The system may take only part of the data, so each round goes on from the bytes already
        // accepted; a short result tells the caller that the rest was not written.
        const ssize_t put = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::Begin ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t TFileStream::GetSize()
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

// --- TBufferedFileStream ---

std::unique_ptr<TBufferedFileStream> TBufferedFileStream::Open(const std::string& nativePath)
{
    const int fd = OpenRegularFile(nativePath);
    if (fd < 0) return nullptr;
    return std::unique_ptr<TBufferedFileStream>(new TBufferedFileStream(fd));
}

std::size_t TBufferedFileStream::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_next == m_filled) {
            // Reset before the refill, so that at the end of the file both indices are 0 and Seek
            // counts no bytes as still buffered.
            m_next = 0;
            m_filled = TFileStream::Read(m_buffer, kBufferSize);
            if (m_filled == 0) break;
        }
        const std::size_t n = std::min(count - done, m_filled - m_next);
        std::memcpy(out + done, m_buffer + m_next, n);
        m_next += n;
        done += n;
    }
    return done;
}

std::size_t TBufferedFileStream::Write(const void*, std::size_t) { return 0; }

int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // The file is ahead of the reader by what the buffer still holds.
    const auto ahead = static_cast<int64_t>(m_filled - m_next);
    if (origin == TSeekOrigin::Current) {
        if (offset == 0) {
            const int64_t filePosition = TFileStream::Seek(0, TSeekOrigin::Current);
            // With 1000 bytes read from the file and 300 of them handed out, 700 are still ahead
            // and the position reported is 300.
            return filePosition < 0 ? -1 : filePosition - ahead;
        }
        if (offset < INT64_MIN + ahead) return -1;
        // Turns an offset from the reader's position into one from the descriptor's: with 700
        // bytes ahead, +50 becomes -650, so from 1000 the file goes to 350, which is 300 + 50. The
        // test above keeps this subtraction from overflowing.
        offset -= ahead;
    }
    m_filled = m_next = 0;
    return TFileStream::Seek(offset, origin);
}

} // namespace glint
