#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace coreplayer {

// A file opened by a file manager. The position is the stream's own: it may
// lie beyond the end, where the next write first grows the file with zero
// bytes. Failures answer false and leave a file error id in lastError().
class FileStream {
public:
    enum SeekOrigin : int32_t {
        kFromCurrent = 0,
        kFromStart = 1,
        kFromEnd = 2,
    };

    virtual ~FileStream() = default;

    virtual bool getPosition(uint64_t& position) = 0;
    virtual bool getLength(uint64_t& length) = 0;
    // Fails with 2038 and position 0 when the sum leaves 0 .. 2^64-1.
    virtual bool seek(int64_t offset, int32_t origin, uint64_t& position) = 0;
    // At or past the end: true with count 0.
    virtual bool read(void* buffer, size_t size, size_t& count) = 0;
    virtual const std::string& path() const = 0;
    virtual int32_t lastError() const = 0;
    virtual bool truncateAtPosition() = 0;
    // Writes only while the volume keeps more than 100 MiB free.
    virtual bool writeIfSpace(const void* bytes, size_t length) = 0;
    virtual bool flush() = 0;
    virtual bool appendIfSpace(const void* bytes, size_t length) = 0;
    virtual bool write(const void* bytes, size_t length) = 0;
    virtual bool append(const void* bytes, size_t length) = 0;
    virtual void setDeleteOnClose(bool on) = 0;
};

// The error id of a failed space-checked write: a refusal for want of free
// space leaves none, and is the volume's being full.
int32_t spaceCheckedWriteError(const FileStream& file);

// What an appending writer may do with its file; the file closes when deleted.
class AppendOnlyFile {
public:
    virtual ~AppendOnlyFile() = default;
    // Appends only while the volume keeps more than 100 MiB free.
    virtual bool appendIfSpace(const void* bytes, size_t length) = 0;
    // False when the system reported a failure on closing.
    virtual bool close() = 0;
};

} // namespace coreplayer
