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
    // A comparator whose less is the order of one 64-bit word per key lets
    // a set keep each node's word and compute the searched key's once.
    virtual bool ordersByWord() const { return false; }
    virtual uint64_t orderWord(const void* key) const { return 0; }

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

// Keys in the order of a SipHash-2-4 under a random 128-bit key of the
// comparator. Peers choose the bytes of the library's keys (tags,
// discriminators, identities, addresses): under an unkeyed hash they could
// make every key collide and turn each lookup into a walk; a keyed hash
// leaves them no such choice. No peer or caller sees the order.
class KeyedHashComparator : public KeyComparator {
public:
    KeyedHashComparator();

    bool less(const void* a, const void* b) const override { return keyedHash(a) < keyedHash(b); }
    bool ordersByWord() const override { return true; }
    uint64_t orderWord(const void* key) const override { return keyedHash(key); }
    // The key's position in the order.
    virtual uint64_t keyedHash(const void* key) const = 0;

protected:
    uint64_t hashBytes(const uint8_t* bytes, uint64_t length) const;

private:
    uint64_t m_key[2];
};

// Byte buffers by the keyed hash of their contents, equal by contents.
class ByteBufferKeyComparator : public KeyedHashComparator {
public:
    bool equal(const void* a, const void* b) const override;
    uint64_t keyedHash(const void* buffer) const override;
};

// SipHash-2-4 of the bytes under the 128-bit key (k0 its first eight bytes,
// little-endian).
uint64_t sipHash24(const uint64_t key[2], const uint8_t* bytes, uint64_t length);

} // namespace coreplayer::rtmfp
