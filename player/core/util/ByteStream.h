#pragma once

// A queue of bytes, appended at one end and read at the other: kept in
// memory or in a temporary file behind the same operations.

#include <cstdint>

namespace coreplayer {

class ByteStream {
public:
    virtual ~ByteStream() = default;

    virtual bool write(const uint8_t* data, uint32_t count) = 0;
    // Consumes bytes without copying them; false when fewer are stored.
    virtual bool skip(uint32_t count) = 0;
    virtual bool isEmpty() const = 0;
    virtual uint64_t available() const = 0;
    // A bound on growth in bytes; 0 or less lifts it.
    virtual void setLimit(int32_t limit) = 0;
    // The bytes stored in all, where the stream keeps that count.
    virtual uint64_t size() const = 0;
    // Copies at most the stored bytes and answers how many; with peek the
    // read position stays.
    virtual uint32_t read(uint8_t* dst, uint32_t count, bool peek) = 0;
    virtual void reset() = 0;
    virtual void seek(uint64_t position) = 0;
    virtual uint64_t position() const = 0;
};

} // namespace coreplayer
