#pragma once

// The library's one container of bytes (packets, keys, certificates, option
// lists, identities, digests). It owns growable storage from the allocation
// hooks, wraps a caller's bytes, or adopts a caller's block. Growth is exact:
// no reserve, so a packet's builder sets its final length in few steps.
// Every operation that fails leaves the buffer as it was.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

// The 32-bit hash that orders buffers and addresses in sorted sets:
// h = h * 65587 + b over the bytes taken as signed, modulo 2^32; 0 for none.
uint32_t contentHash(const uint8_t* bytes, uint32_t length);

class ByteBuffer : public RefObject {
public:
    enum Options : uint32_t {
        kNoCopy = 1,    // the caller's bytes are the storage
        kOwned = 2,     // freed through the hooks with the buffer
        kGrowable = 4,  // may be reallocated larger
        kBounded = 8,   // the length never passes the length given at init
        kCopy = 0,      // copied into owned, growable storage
        kWrap = kNoCopy,
        kAdopt = kNoCopy | kOwned,
        kAdoptGrowable = kNoCopy | kOwned | kGrowable,
    };

    ByteBuffer() = default;
    // Stops the process when init fails (a programming error or no memory).
    ByteBuffer(const uint8_t* bytes, uint32_t length, uint32_t options = kCopy);
    ~ByteBuffer() override;

    // Fails when the buffer already has storage, or for kNoCopy without bytes.
    bool init(const uint8_t* bytes, uint32_t length, uint32_t options);

    uint8_t* data() const { return m_data; }
    uint32_t length() const { return m_length; }

    // A growable buffer's new bytes read as zero; shrinking keeps the
    // storage. A buffer that may not grow refuses to pass the storage it
    // was given (a bounded one also its bound).
    bool setLength(uint32_t length);
    bool extendBy(uint32_t count);
    // Null bytes leave the new region zero.
    bool appendBytes(const uint8_t* bytes, uint32_t count);
    bool appendBuffer(const ByteBuffer* other);
    // Pairs of hexadecimal digits, the first digit high: an odd length fails
    // with nothing changed, a character that is no digit restores the
    // length; a null text appends nothing.
    bool appendHexText(const char* text);
    // Two lower-case digits per byte, high nibble first; null bytes give
    // zeros. No terminator.
    bool appendAsHex(const uint8_t* bytes, uint32_t count);
    bool appendAsHex(const ByteBuffer& other) { return appendAsHex(other.data(), other.length()); }

    // Byte by byte as unsigned over the common length, then the shorter is
    // the smaller; null bytes with a count above 0 compare as 1.
    int compare(const uint8_t* bytes, uint32_t count) const;
    // No buffer compares as -1.
    int compare(const ByteBuffer* other) const;
    bool equals(const ByteBuffer* other) const { return other && compare(other) == 0; }
    bool equalsBytes(const uint8_t* bytes, uint32_t count) const { return compare(bytes, count) == 0; }
    uint32_t hash() const { return contentHash(m_data, m_length); }

private:
    bool growStorage(uint32_t capacity);

    enum Flags : uint8_t { kFlagOwned = 1, kFlagGrowable = 2, kFlagBounded = 4 };

    uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
    uint32_t m_bound = 0;
    // What the storage holds, for a buffer that may not grow it.
    uint32_t m_capacity = 0;
    uint8_t m_flags = 0;
};

} // namespace coreplayer::rtmfp
