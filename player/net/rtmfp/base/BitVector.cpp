/*
 * Every change of size goes through setBitCount, which both constructors reach, one of them by way
 * of assignBytes; the bit accessors then only index a byte and apply a mask. The count is changed
 * last, once the storage has been had, so a failed resize leaves the old bits and their count in
 * force.
 */
#include "player/net/rtmfp/base/BitVector.h"

#include <cstdlib>
#include <cstring>

#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {

BitVector::BitVector(uint64_t bitCount)
{
    if (!setBitCount(bitCount))
        std::abort();
}

BitVector::BitVector(const uint8_t* bytes, uint32_t byteCount)
{
    if (!assignBytes(bytes, byteCount))
        std::abort();
}

BitVector::~BitVector() { clibFree(m_data); }

bool BitVector::setBitCount(uint64_t bitCount)
{
    // The test of m_data lets a new vector of 0 bits go on and get a block.
    if (bitCount == m_bitCount && m_data)
        return true;
    const uint64_t oldBytes = byteCount();
    const uint64_t newBytes = bytesFor(bitCount);
    // Whole bytes decide: 9 to 12 bits stays at 2 bytes and keeps the block, while 8 to 9 goes
    // from 1 to 2.
    if (newBytes != oldBytes || !m_data) {
        if (newBytes > SIZE_MAX)
            return false;
        auto* resized = static_cast<uint8_t*>(clibRealloc(m_data, size_t(newBytes)));
        if (!resized)
            return false;
        m_data = resized;
        if (newBytes > oldBytes)
            std::memset(m_data + oldBytes, 0, size_t(newBytes - oldBytes));
    }
    // The bits past the new count in its last byte read as clear.
    if (newBytes <= oldBytes && bitCount % 8)
        m_data[newBytes - 1] &= uint8_t((1u << (bitCount % 8)) - 1);
    m_bitCount = bitCount;
    return true;
}

bool BitVector::assignBytes(const uint8_t* bytes, uint32_t byteCount)
{
    if (!bytes && byteCount > 0)
        return false;
    if (!setBitCount(uint64_t(byteCount) * 8))
        return false;
    // A count of 0 may come with null bytes, which memcpy must not be given.
    if (byteCount)
        std::memcpy(m_data, bytes, byteCount);
    return true;
}

bool BitVector::setBit(bool value, uint64_t index)
{
    if (index >= m_bitCount)
        return false;
    const uint8_t mask = uint8_t(1u << (index % 8));
    if (value)
        m_data[index / 8] |= mask;
    else
        m_data[index / 8] &= uint8_t(~mask);
    return true;
}

bool BitVector::testBit(uint64_t index) const
{
    return index < m_bitCount && (m_data[index / 8] >> (index % 8)) & 1;
}

} // namespace coreplayer::rtmfp
