// Byte streams: what data files are read through (files, archive members held in memory) and
// what a file is written through. The caller owns a stream (std::unique_ptr) and frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace glint {

enum class TSeekOrigin { Begin, Current, End };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Bytes actually read: fewer than asked at the end, 0 at the end or on failure.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Bytes actually written; 0 on a stream that cannot be written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // The new position, or -1 when the seek is refused (a position below 0). A position past
    // the end is allowed; reads there give 0 bytes.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    // Size in bytes; -1 when it cannot be had.
    virtual int64_t GetSize() = 0;

    int64_t GetPosition() { return Seek(0, TSeekOrigin::Current); }
};

// Everything from the current position to the end; nothing when reading fails or stops short.
std::optional<std::string> ReadToEnd(TStream& stream);

// A stream over bytes it owns; reads, writes (growing the bytes) and seeks.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    std::size_t m_position = 0;
};

// A file opened by its native path ("/" separated): for reading (a regular file only; others
// may read it too) or created for writing (an existing file is truncated).
class TFileStream : public TStream {
public:
    static std::unique_ptr<TFileStream> OpenForReading(const std::string& nativePath);
    static std::unique_ptr<TFileStream> Create(const std::string& nativePath);
    ~TFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;

protected:
    explicit TFileStream(int fd) : m_fd(fd) {}

private:
    int m_fd;
};

// A read-only file stream with a read-ahead buffer of kBufferSize bytes: reads are served
// from the buffer, which is refilled from the file with reads of up to kBufferSize bytes; a
// seek discards it (asking for the position, Seek(0, Current), is not a seek and keeps it);
// writing writes nothing and reports 0 bytes. Archives are read through it.
class TBufferedFileStream : public TFileStream {
public:
    static constexpr std::size_t kBufferSize = 1000;

    static std::unique_ptr<TBufferedFileStream> Open(const std::string& nativePath);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    explicit TBufferedFileStream(int fd) : TFileStream(fd) {}

    char m_buffer[kBufferSize];
    std::size_t m_filled = 0;
    std::size_t m_next = 0;
};

} // namespace glint
