#include "player/net/stream/AppendByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace coreplayer {

namespace {

uint8_t* allocateBytes(size_t size) { return new (std::nothrow) uint8_t[size]; }

} // namespace

AppendByteBuffer::AppendByteBuffer(Allocate allocate) : m_allocate(allocate ? allocate : allocateBytes) {}

void AppendByteBuffer::setExternal(const uint8_t* bytes, size_t length)
{
    m_external = bytes;
    m_externalLength = length;
    m_externalRead = 0;
}

size_t AppendByteBuffer::available() const
{
    return (m_ownedLength - m_ownedRead) + (m_externalLength - m_externalRead);
}

bool AppendByteBuffer::peek(uint8_t* out, size_t count) const
{
    if (available() < count)
        return false;
    const size_t owned = std::min(count, m_ownedLength - m_ownedRead);
    if (owned)
        std::memcpy(out, m_owned.get() + m_ownedRead, owned);
    if (count > owned)
        std::memcpy(out + owned, m_external + m_externalRead, count - owned);
    return true;
}

bool AppendByteBuffer::read(uint8_t* out, size_t count)
{
    if (available() < count)
        return false;
    if (out) {
        readSome(out, count);
        return true;
    }
    const size_t owned = std::min(count, m_ownedLength - m_ownedRead);
    m_ownedRead += owned;
    m_externalRead += count - owned;
    m_consumedTotal += int64_t(count);
    return true;
}

size_t AppendByteBuffer::readSome(uint8_t* out, size_t count)
{
    count = std::min(count, available());
    const size_t owned = std::min(count, m_ownedLength - m_ownedRead);
    if (owned)
        std::memcpy(out, m_owned.get() + m_ownedRead, owned);
    if (count > owned)
        std::memcpy(out + owned, m_external + m_externalRead, count - owned);
    m_ownedRead += owned;
    m_externalRead += count - owned;
    m_consumedTotal += int64_t(count);
    return count;
}

bool AppendByteBuffer::compact()
{
    const size_t left = available();
    if (left == 0) {
        clear();
        return true;
    }
    std::unique_ptr<uint8_t[], Free> kept(m_allocate(left));
    if (!kept) {
        clear();
        return false;
    }
    peek(kept.get(), left);
    m_owned = std::move(kept);
    m_ownedLength = left;
    m_ownedRead = 0;
    setExternal(nullptr, 0);
    return true;
}

void AppendByteBuffer::clear()
{
    m_owned.reset();
    m_ownedLength = 0;
    m_ownedRead = 0;
    setExternal(nullptr, 0);
}

} // namespace coreplayer
