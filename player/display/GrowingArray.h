#pragma once

// An array of plain values that grows to the larger of its minimum, twice
// its capacity and the size asked; more than 0xfffffffe elements, or more
// bytes than 32 bits count, take the allocation-limit abort.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

template <typename T, uint32_t kMinimumCapacity>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr uint64_t kMaxElements = 0xfffffffe;
    static constexpr uint64_t kMaxBytes = 0xffffffff;

    GrowingArray() = default;
    ~GrowingArray() { TVgc::systemFree(m_elements); }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    void append(const T& value)
    {
        reserve(uint64_t(m_count) + 1);
        m_elements[m_count++] = value;
    }
    // The last element goes.
    T takeLast() { return m_elements[--m_count]; }
    void clear() { m_count = 0; }

    uint32_t size() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }
    T& operator[](uint32_t i) { return m_elements[i]; }
    const T& operator[](uint32_t i) const { return m_elements[i]; }
    const T* data() const { return m_elements; }

private:
    void reserve(uint64_t needed)
    {
        if (needed <= m_capacity)
            return;
        const uint64_t capacity = std::max({uint64_t(kMinimumCapacity), uint64_t(m_capacity) * 2, needed});
        if (capacity > kMaxElements || capacity * sizeof(T) > kMaxBytes)
            TVgc::GCHeap::failTooLarge();
        auto* fresh = static_cast<T*>(TVgc::systemAlloc(static_cast<size_t>(capacity) * sizeof(T)));
        if (m_count)
            std::memcpy(fresh, m_elements, size_t(m_count) * sizeof(T));
        TVgc::systemFree(m_elements);
        m_elements = fresh;
        m_capacity = static_cast<uint32_t>(capacity);
    }

    T* m_elements = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

} // namespace coreplayer
