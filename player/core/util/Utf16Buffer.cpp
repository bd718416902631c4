#include "player/core/util/Utf16Buffer.h"

#include <cstring>

#include "player/core/util/StringRep16.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

uint32_t checkedCapacity(uint64_t capacity)
{
    if (capacity > uint64_t(UINT32_MAX) / sizeof(char16_t))
        TVgc::GCHeap::failTooLarge();
    return uint32_t(capacity);
}

} // namespace

Utf16Buffer::Utf16Buffer(uint32_t capacity)
{
    resize(capacity);
}

Utf16Buffer::~Utf16Buffer()
{
    TVgc::systemFreeNonNull(m_data);
}

void Utf16Buffer::resize(uint32_t capacity)
{
    capacity = checkedCapacity(capacity);
    char16_t* data = static_cast<char16_t*>(TVgc::systemAlloc(size_t(capacity) * sizeof(char16_t) + sizeof(char16_t), TVgc::kSystemAllocZero));
    if (m_data) {
        std::memcpy(data, m_data, size_t(m_length < capacity ? m_length : capacity) * sizeof(char16_t));
        TVgc::systemFree(m_data);
    }
    m_data = data;
    m_capacity = capacity;
    if (m_length > capacity)
        m_length = capacity;
}

void Utf16Buffer::appendUnit(char16_t unit)
{
    if (uint64_t(m_length) + 1 >= m_capacity)
        resize(checkedCapacity(m_capacity ? uint64_t(m_capacity) * 2 : 2));
    m_data[m_length++] = unit;
}

void Utf16Buffer::appendUnits(const char16_t* units, uint32_t count)
{
    if (uint64_t(count) + m_length >= m_capacity)
        resize(checkedCapacity(uint64_t(count) + uint64_t(m_capacity) * 2));
    std::memcpy(m_data + m_length, units, size_t(count) * sizeof(char16_t));
    m_length += count;
}

void Utf16Buffer::appendRep(StringRep16* body)
{
    appendUnits(body->chars(), body->length());
}

} // namespace coreplayer
