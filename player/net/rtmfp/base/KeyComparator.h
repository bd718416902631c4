#pragma once

// The order of a sorted set: less and equal over the keys its elements
// give. The library's standard pairs are here: object identity, unsigned
// 64-bit integers behind pointers, and byte buffers by a keyed hash.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class KeyComparator : public RefObject {
public:
    using Test = bool (*)(const void* a, const void* b);

    // Both tests are required.
    KeyComparator(Test less, Test equal) : m_less(less), m_equal(equal) {}

    virtual bool less(const void* a, const void* b) const { return m_less(a, b); }
    virtual bool equal(const void* a, const void* b) const { return m_equal(a, b); }

protected:
    // For comparators that override both tests.
    KeyComparator() = default;

private:
    Test m_less = nullptr;
    Test m_equal = nullptr;
};

bool lessByIdentity(const void* a, const void* b);
bool equalByIdentity(const void* a, const void* b);
// Keys that point to unsigned 64-bit integers.
bool lessUint64(const void* a, const void* b);
bool equalUint64(const void* a, const void* b);

// Byte buffers in the order of a hash keyed by a random key of this
// comparator, equal by contents. Peers choose the bytes of such keys (tags,
// discriminators, identities): under the unkeyed content hash they could
// make every key collide and turn each lookup into a walk; the keyed hash
// leaves them no such choice. The order is seen by no peer or caller.
class ByteBufferKeyComparator : public KeyComparator {
public:
    ByteBufferKeyComparator();

    bool less(const void* a, const void* b) const override;
    bool equal(const void* a, const void* b) const override;
    // The key's position in the order (a SipHash-2-4 of its contents).
    uint64_t keyedHash(const void* buffer) const;

private:
    uint64_t m_key[2];
};

// SipHash-2-4 of the bytes under the 128-bit key (k0 its first eight bytes,
// little-endian).
uint64_t sipHash24(const uint64_t key[2], const uint8_t* bytes, uint64_t length);

} // namespace coreplayer::rtmfp
