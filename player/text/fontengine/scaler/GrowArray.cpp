/*
 * Manages one raw block obtained through the client's callbacks, tracking count and capacity
 * separately. Appending and inserting call grow when the block is full, while reserveExactly sets
 * an exact size. Both store the new pointer, capacity and byte size only after reallocate
 * succeeds, so a failure leaves these fields as they were. init must run first, because the other
 * methods use the client, error word and element size it stores.
 */
#include "player/text/fontengine/scaler/GrowArray.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace {

constexpr int32_t kGrowFailed = 0x00642B01;
constexpr int32_t kInsertPastEnd = 0x00D62B02;
constexpr int32_t kRemovePastEnd = 0x00F72B02;
constexpr int32_t kGetPastEnd = 0x00982B02;
constexpr int32_t kReserveBelowCount = 0x005B2B02;

} // namespace

void GrowArrayStorage::init(FontEngineClientCallbacks* client, int32_t* error, uint64_t elementSize)
{
    m_client = client;
    m_error = error;
    m_elementSize = elementSize;
    m_capacity = 0;
    m_growthStep = kGrowthStep;
    m_count = 0;
    m_byteSize = 0;
    m_data = nullptr;
}

bool GrowArrayStorage::grow()
{
    // Growth is by a fixed step, not by doubling: capacity goes 0, 10, 20, 30.
    const uint64_t capacity = m_capacity + m_growthStep;
    void* data = m_client->reallocate(m_client, m_data, capacity * m_elementSize);
    if (!data) {
        latchError(m_error, kGrowFailed);
        return false;
    }
    m_data = static_cast<uint8_t*>(data);
    m_capacity = capacity;
    m_byteSize = capacity * m_elementSize;
    return true;
}

bool GrowArrayStorage::insertElement(uint64_t index, const void* element)
{
    if (index > m_count) {
        latchError(m_error, kInsertPastEnd);
        return false;
    }
    // Room comes first, since the shift below writes one element past the old count.
    if (m_count == m_capacity && !grow())
        return false;
    std::memmove(elementAt(index + 1), elementAt(index), (m_count - index) * m_elementSize);
    std::memcpy(elementAt(index), element, m_elementSize);
    ++m_count;
    return true;
}

bool GrowArrayStorage::remove(uint64_t index)
{
    if (index >= m_count) {
        latchError(m_error, kRemovePastEnd);
        return false;
    }
    // Removing index 1 of 4 moves 4 - 1 - 1 = 2 elements down; removing the last moves none.
    std::memmove(elementAt(index), elementAt(index + 1), (m_count - index - 1) * m_elementSize);
    --m_count;
    return true;
}

bool GrowArrayStorage::reserveExactly(uint64_t n)
{
    if (n < m_count) {
        latchError(m_error, kReserveBelowCount);
        return false;
    }
    if (n == 0) {
        release();
    } else if (n != m_capacity) {
        void* data = m_client->reallocate(m_client, m_data, n * m_elementSize);
        if (!data) {
            latchError(m_error, kGrowFailed);
            return false;
        }
        m_data = static_cast<uint8_t*>(data);
        m_capacity = n;
        m_byteSize = n * m_elementSize;
    }
    // Elements between the old count and n are counted but not initialised here, so the caller
    // must fill them before reading.
    m_count = n;
    return true;
}

bool GrowArrayStorage::checkGet(uint64_t index) const
{
    if (index < m_count)
        return true;
    latchError(m_error, kGetPastEnd);
    return false;
}

void GrowArrayStorage::release()
{
    if (m_data)
        m_client->free(m_client, m_data);
    // Nulling the pointer makes a second release harmless, and the array can grow again without
    // another init.
    m_data = nullptr;
    m_capacity = m_count = m_byteSize = 0;
}

} // namespace fontengine
