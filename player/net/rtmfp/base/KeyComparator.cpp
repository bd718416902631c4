/*
 * Supplies the tests that sorted sets order their keys by: plain comparisons of addresses or
 * integers, and a keyed hash of byte contents. A hashing comparator draws its key once at
 * construction, so a buffer keeps its place in the order for that comparator's lifetime, while
 * another comparator orders the same buffers differently. Two different buffers may share a hash,
 * so equality is decided on the contents and never on the hash alone.
 */
#include "player/net/rtmfp/base/KeyComparator.h"

#include <cstring>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/DefaultRandomSource.h"

namespace coreplayer::rtmfp {
namespace {

// bits must lie in 1 to 63, since a shift by 64 is undefined.
uint64_t rotate(uint64_t x, int bits) { return x << bits | x >> (64 - bits); }

struct SipState {
    uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotate(v1, 13) ^ v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16) ^ v2;
        v0 += v3;
        v3 = rotate(v3, 21) ^ v0;
        v2 += v1;
        v1 = rotate(v1, 17) ^ v2;
        v2 = rotate(v2, 32);
    }
    void absorb(uint64_t word)
    {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment; a
// count of 0 gives 0, and count must not exceed 8.
uint64_t littleEndianWord(const uint8_t* bytes, size_t count)
{
    uint64_t word = 0;
    for (size_t i = 0; i < count; ++i)
        word |= uint64_t(bytes[i]) << (8 * i);
    return word;
}

// A void pointer must go back to the type it was made from, so callers must pass keys as RefObject
// pointers.
const ByteBuffer* buffer(const void* key) { return static_cast<const ByteBuffer*>(static_cast<const RefObject*>(key)); }

// The comparator's key from the kernel's generator; a predictable key would
// let peers make their keys collide again, so a generator that fails stops
// the process as it does for the library's keys.
void randomKey(uint64_t key[2])
{
    DefaultRandomSource source;
    source.fill(reinterpret_cast<uint8_t*>(key), 2 * sizeof(uint64_t));
}

} // namespace

bool lessByIdentity(const void* a, const void* b) { return a < b; }
bool equalByIdentity(const void* a, const void* b) { return a == b; }
bool lessUint64(const void* a, const void* b) { return *static_cast<const uint64_t*>(a) < *static_cast<const uint64_t*>(b); }
bool equalUint64(const void* a, const void* b)
{
    return *static_cast<const uint64_t*>(a) == *static_cast<const uint64_t*>(b);
}

uint64_t sipHash24(const uint64_t key[2], const uint8_t* bytes, uint64_t length)
{
    SipState state{key[0] ^ 0x736f6d6570736575ull, key[1] ^ 0x646f72616e646f6dull, key[0] ^ 0x6c7967656e657261ull,
                   key[1] ^ 0x7465646279746573ull};
    const uint64_t whole = length / 8 * 8;
    for (uint64_t at = 0; at < whole; at += 8)
        state.absorb(littleEndianWord(bytes + at, 8));
    // The last word holds the 0 to 7 leftover bytes with the low 8 bits of the length on top: for
    // 11 bytes, whole is 8, three bytes fill bits 0 to 23 and 11 sits in bits 56 to 63.
    state.absorb(littleEndianWord(bytes + whole, size_t(length - whole)) | length << 56);
    state.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

KeyedHashComparator::KeyedHashComparator() { randomKey(m_key); }

uint64_t KeyedHashComparator::hashBytes(const uint8_t* bytes, uint64_t length) const
{
    return sipHash24(m_key, bytes, length);
}

uint64_t ByteBufferKeyComparator::keyedHash(const void* key) const
{
    const ByteBuffer* bytes = buffer(key);
    return hashBytes(bytes->data(), bytes->length());
}

bool ByteBufferKeyComparator::equal(const void* a, const void* b) const { return buffer(a)->equals(buffer(b)); }

} // namespace coreplayer::rtmfp
