/*
 * Length, capacity and ownership are settled in init, setLength and growStorage, and the append
 * methods build on these: each extends the buffer, then writes at the old length. The flags set by
 * init decide whether later growth reallocates, moves into a copy or is refused. Growth may move
 * the storage, so a pointer from data() holds only until the buffer is next lengthened.
 */
#include "player/net/rtmfp/base/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte is sign-extended before the unsigned sum, so 0xff adds -1 modulo 2^32: from a hash of 1
// it gives 65587 - 1 = 65586.
uint32_t step(uint32_t hash, uint8_t byte) { return hash * 65587u + uint32_t(int32_t(int8_t(byte))); }

} // namespace

uint32_t contentHash(const uint8_t* bytes, uint32_t length)
{
    if (!bytes)
        return 0;
    uint32_t hash = 0;
    uint32_t at = 0;
    // Groups of eight only unroll the loop; the hash is the same as taking the bytes singly.
    for (; at + 8 <= length; at += 8) {
        for (uint32_t i = 0; i < 8; ++i)
            hash = step(hash, bytes[at + i]);
    }
    for (; at < length; ++at)
        hash = step(hash, bytes[at]);
    return hash;
}

ByteBuffer::ByteBuffer(const uint8_t* bytes, uint32_t length, uint32_t options)
{
    if (!init(bytes, length, options))
        std::abort();
}

ByteBuffer::~ByteBuffer()
{
    if (m_flags & kFlagOwned)
        clibFree(m_data);
}

bool ByteBuffer::init(const uint8_t* bytes, uint32_t length, uint32_t options)
{
    if (m_data || ((options & kNoCopy) && !bytes))
        return false;
    if (options & kNoCopy) {
        m_data = const_cast<uint8_t*>(bytes);
    } else {
        // Zeroed, so null bytes with a length make a buffer of zeros; setLength relies on this for
        // a buffer without storage.
        m_data = static_cast<uint8_t*>(clibCalloc(length, 1));
        if (!m_data)
            return false;
        if (bytes)
            std::memcpy(m_data, bytes, length);
        m_flags = kFlagOwned | kFlagGrowable;
    }
    // The bound keeps this value from here on, while length and capacity may change.
    m_length = m_bound = m_capacity = length;
    if (options & kOwned)
        m_flags |= kFlagOwned;
    if (options & kGrowable)
        m_flags |= kFlagGrowable;
    if (options & kBounded)
        m_flags |= kFlagBounded;
    return true;
}

bool ByteBuffer::setLength(uint32_t length)
{
    if (!m_data)
        return init(nullptr, length, kCopy);
    if ((m_flags & kFlagBounded) && length > m_bound)
        return false;
    if ((m_flags & kFlagGrowable) && length > m_length) {
        if (length > m_capacity && !growStorage(length))
            return false;
        // The region may hold bytes from before a shrink, so it is cleared even when the capacity
        // sufficed: cut from 8 to 3 and then set to 6, bytes 3 to 5 become zero.
        std::memset(m_data + m_length, 0, length - m_length);
    } else if (length > m_capacity) {
        // A buffer that may not grow can still return to a longer length within its storage, and
        // its old bytes then show again.
        return false;
    }
    m_length = length;
    return true;
}

bool ByteBuffer::growStorage(uint32_t capacity)
{
    uint8_t* grown;
    if (m_flags & kFlagOwned) {
        grown = static_cast<uint8_t*>(clibRealloc(m_data, capacity));
    } else {
        // Bytes the buffer wraps stay their caller's: it grows into a copy.
        grown = static_cast<uint8_t*>(clibAlloc(capacity));
        if (grown)
            std::memcpy(grown, m_data, m_length);
    }
    // The old block is still in place on failure, because the realloc hook frees it only once it
    // has the new one.
    if (!grown)
        return false;
    m_data = grown;
    m_capacity = capacity;
    // A buffer that wrapped its caller's bytes now holds a copy, which the destructor has to free.
    m_flags |= kFlagOwned;
    return true;
}

bool ByteBuffer::extendBy(uint32_t count)
{
    const uint32_t length = m_length + count;
    // A sum past 32 bits wraps to less than the old length: 4294967290 + 10 gives 4 and is
    // refused.
    return length >= m_length && setLength(length);
}

bool ByteBuffer::appendBytes(const uint8_t* bytes, uint32_t count)
{
    const uint32_t at = m_length;
    if (!extendBy(count))
        return false;
    if (bytes && count)
        std::memcpy(m_data + at, bytes, count);
    return true;
}

bool ByteBuffer::appendBuffer(const ByteBuffer* other)
{
    return other && appendBytes(other->data(), other->length());
}

bool ByteBuffer::appendHexText(const char* text)
{
    if (!text)
        return true;
    const size_t digits = std::strlen(text);
    if (digits % 2 || digits / 2 > UINT32_MAX)
        return false;
    const uint32_t before = m_length;
    if (!extendBy(uint32_t(digits / 2)))
        return false;
    for (size_t i = 0; i < digits; i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            // Storage gained and digits already decoded stay behind, past the length.
            m_length = before;
            return false;
        }
        m_data[before + i / 2] = uint8_t(high << 4 | low);
    }
    return true;
}

bool ByteBuffer::appendAsHex(const uint8_t* bytes, uint32_t count)
{
    const uint32_t at = m_length;
    // The count is tested before it is doubled, since the product would wrap above 2147483647.
    if (count > UINT32_MAX / 2 || !extendBy(count * 2))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes ? bytes[i] : 0;
        m_data[at + 2 * i] = uint8_t(kHexDigits[byte >> 4]);
        m_data[at + 2 * i + 1] = uint8_t(kHexDigits[byte & 15]);
    }
    return true;
}

int ByteBuffer::compare(const uint8_t* bytes, uint32_t count) const
{
    if (!bytes && count > 0)
        return 1;
    const uint32_t common = m_length < count ? m_length : count;
    // With no common bytes memcmp is skipped, so either pointer may be null.
    if (common) {
        const int order = std::memcmp(m_data, bytes, common);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (m_length == count)
        return 0;
    // One side is a prefix of the other here: 01 02 against 01 02 03 gives -1.
    return m_length < count ? -1 : 1;
}

int ByteBuffer::compare(const ByteBuffer* other) const
{
    return other ? compare(other->data(), other->length()) : -1;
}

} // namespace coreplayer::rtmfp
