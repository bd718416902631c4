/*
 * Computes SHA-256 digests over input that arrives in pieces of any size. update counts the bits
 * and compresses full blocks, keeping a remainder of under 64 bytes in m_block; finish pads that
 * remainder and writes out the hash state. Two flags guard the order of calls: m_computed marks a
 * finished digest, and m_corrupted marks input that came after it. Only reset, or copying from a
 * sound context, makes a spoiled one usable again.
 */
#include "player/net/rtmfp/base/Sha256Context.h"

#include <string.h>

#include <bit>

namespace coreplayer::rtmfp {
namespace {

// The starting state SHA-256 prescribes; changing a single bit would give digests that no other
// implementation matches.
constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};


uint32_t loadWord(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

void storeWord(uint8_t* b, uint32_t w)
{
    b[0] = uint8_t(w >> 24);
    b[1] = uint8_t(w >> 16);
    b[2] = uint8_t(w >> 8);
    b[3] = uint8_t(w);
}

} // namespace

Sha256Context::~Sha256Context() { wipe(); }

// The chaining value of a keyed context is as secret as its key.
void Sha256Context::wipe()
{
    // explicit_bzero is used because a plain memset of memory about to die may be optimized away.
    explicit_bzero(m_block, sizeof m_block);
    explicit_bzero(m_hash, sizeof m_hash);
}

void Sha256Context::reset()
{
    for (int i = 0; i < 8; ++i)
        m_hash[i] = kInitialHash[i];
    m_lengthLow = m_lengthHigh = 0;
    m_blockIndex = 0;
    memset(m_block, 0, sizeof m_block);
    m_computed = m_corrupted = false;
}

// Folds one 64-byte block into m_hash. The block may be the caller's own input or m_block; it is
// only read, and needs no alignment because words are loaded byte by byte.
void Sha256Context::compress(const uint8_t* block)
{
    uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = loadWord(block + 4 * t);
    // The 16 words of the block are stretched to 64, each new one mixed from four earlier ones, so
    // every round below has its own word. Sums wrap modulo 2^32, as the algorithm requires.
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = m_hash[0], b = m_hash[1], c = m_hash[2], d = m_hash[3];
    uint32_t e = m_hash[4], f = m_hash[5], g = m_hash[6], h = m_hash[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        const uint32_t choose = (e & f) ^ (~e & g);
        const uint32_t t1 = h + sum1 + choose + kRoundConstants[t] + w[t];
        const uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = sum0 + majority;
        // The variables shift down by one place, from the last to the first: e must take the old d
        // before d is overwritten by c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the previous state, rather than replacing it, chains this block to all the blocks
    // before it.
    m_hash[0] += a;
    m_hash[1] += b;
    m_hash[2] += c;
    m_hash[3] += d;
    m_hash[4] += e;
    m_hash[5] += f;
    m_hash[6] += g;
    m_hash[7] += h;
    // The schedule starts with the message words themselves, so it is wiped from the stack.
    explicit_bzero(w, sizeof w);
}

// The bit length counts modulo 2^64, as the padding writes it.
void Sha256Context::addBits(uint32_t byteCount)
{
    // The count is widened before the multiplication: 0x20000000 bytes are 2^32 bits, which sets
    // the low half to 0 and raises the high half by one.
    const uint64_t bits = (uint64_t(m_lengthHigh) << 32 | m_lengthLow) + uint64_t(byteCount) * 8;
    m_lengthLow = uint32_t(bits);
    m_lengthHigh = uint32_t(bits >> 32);
}

bool Sha256Context::update(const uint8_t* bytes, uint32_t count)
{
    if (count == 0)
        return true;
    // A null pointer with a nonzero count fails without spoiling the context, so the caller may go
    // on with correct input.
    if (!bytes)
        return false;
    if (m_computed)
        m_corrupted = true;
    if (m_corrupted)
        return false;
    addBits(count);
    while (count) {
        // With nothing waiting in m_block, full blocks are compressed straight from the input,
        // without a copy.
        if (m_blockIndex == 0 && count >= kBlockSize) {
            compress(bytes);
            bytes += kBlockSize;
            count -= kBlockSize;
            continue;
        }
        // Tops up the waiting block. With 60 bytes waiting and 10 given, 4 complete the block and
        // the other 6 start the next one.
        uint32_t take = kBlockSize - uint32_t(m_blockIndex);
        if (take > count)
            take = count;
        memcpy(m_block + m_blockIndex, bytes, take);
        m_blockIndex += int32_t(take);
        bytes += take;
        count -= take;
        if (m_blockIndex == int32_t(kBlockSize)) {
            compress(m_block);
            m_blockIndex = 0;
        }
    }
    return true;
}

bool Sha256Context::finish(uint8_t digest[kDigestSize])
{
    if (!digest || m_corrupted)
        return false;
    if (!m_computed) {
        // There is room for the marker byte, because update never leaves a full block waiting.
        m_block[m_blockIndex++] = 0x80;
        // The last 8 bytes of the final block hold the bit length. After 55 message bytes the
        // marker ends at 56 and the length still fits; after 56 it ends at 57, so this block is
        // zero-filled and compressed and the length goes into another.
        if (m_blockIndex > 56) {
            memset(m_block + m_blockIndex, 0, kBlockSize - uint32_t(m_blockIndex));
            compress(m_block);
            m_blockIndex = 0;
        }
        memset(m_block + m_blockIndex, 0, 56 - uint32_t(m_blockIndex));
        storeWord(m_block + 56, m_lengthHigh);
        storeWord(m_block + 60, m_lengthLow);
        compress(m_block);
        // Only the hash state is needed from here on, as later calls write the digest from it
        // again.
        explicit_bzero(m_block, sizeof m_block);
        m_lengthLow = m_lengthHigh = 0;
        m_blockIndex = 0;
        m_computed = true;
    }
    for (int i = 0; i < 8; ++i)
        storeWord(digest + 4 * i, m_hash[i]);
    return true;
}

bool Sha256Context::copyFrom(const Sha256Context* other)
{
    // A refused copy leaves this context as it was. A finished source is accepted, and its copy is
    // finished too.
    if (!other || other->m_corrupted)
        return false;
    memcpy(m_hash, other->m_hash, sizeof m_hash);
    m_lengthLow = other->m_lengthLow;
    m_lengthHigh = other->m_lengthHigh;
    m_blockIndex = other->m_blockIndex;
    memcpy(m_block, other->m_block, sizeof m_block);
    m_computed = other->m_computed;
    m_corrupted = other->m_corrupted;
    return true;
}

bool sha256(const uint8_t* bytes, uint32_t count, uint8_t digest[Sha256Context::kDigestSize])
{
    Sha256Context context;
    // A count of 0 succeeds even with null bytes and gives the digest of the empty message.
    return context.update(bytes, count) && context.finish(digest);
}

} // namespace coreplayer::rtmfp
