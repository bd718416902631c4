#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

// The engines' growable array: elements of one size in client memory, grown
// ten at a time. Failures latch into the error word given at init; a get past
// the count latches too and hands out a zeroed scratch element.
class GrowArrayStorage {
public:
    static constexpr uint64_t kGrowthStep = 10;

    void init(FontEngineClientCallbacks* client, int32_t* error, uint64_t elementSize);

    uint64_t count() const { return m_count; }
    uint64_t capacity() const { return m_capacity; }

    bool insertElement(uint64_t index, const void* element);
    bool remove(uint64_t index);
    // Exactly n elements of room, and n elements counted.
    bool reserveExactly(uint64_t n);
    void clear() { m_count = 0; }
    // Keeps the first count elements.
    void truncate(uint64_t count) { m_count = count < m_count ? count : m_count; }
    void release();

protected:
    void* elementAt(uint64_t index) const { return m_data + index * m_elementSize; }
    // False (latched) past the count.
    bool checkGet(uint64_t index) const;
    bool grow();

    FontEngineClientCallbacks* m_client = nullptr;
    int32_t* m_error = nullptr;
    uint64_t m_elementSize = 0;
    uint64_t m_capacity = 0;
    uint64_t m_growthStep = kGrowthStep;
    uint64_t m_count = 0;
    uint64_t m_byteSize = 0;
    uint8_t* m_data = nullptr;
};

// T must be trivially copyable: elements move with memory copies.
template <class T>
class GrowArray : public GrowArrayStorage {
public:
    void init(FontEngineClientCallbacks* client, int32_t* error) { GrowArrayStorage::init(client, error, sizeof(T)); }

    bool append(const T& element)
    {
        if (m_count == m_capacity && !grow())
            return false;
        reinterpret_cast<T*>(m_data)[m_count++] = element;
        return true;
    }
    bool insert(uint64_t index, const T& element) { return insertElement(index, &element); }

    T& get(uint64_t index)
    {
        if (checkGet(index))
            return *static_cast<T*>(elementAt(index));
        m_scratch = T{};
        return m_scratch;
    }
    // Callers that checked the index themselves.
    T& operator[](uint64_t index) { return reinterpret_cast<T*>(m_data)[index]; }
    const T& operator[](uint64_t index) const { return reinterpret_cast<const T*>(m_data)[index]; }
    T* data() { return reinterpret_cast<T*>(m_data); }

private:
    T m_scratch{};
};

} // namespace fontengine
