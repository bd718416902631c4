#pragma once

// A growable array of plain values owned by a mesh or one of its paths,
// taken from the system allocator. Growth follows one rule everywhere so
// that a mesh's byte count, computed from capacities, is the same on every
// build: room for count + n when count + n reaches the capacity, at least 16
// and at least twice the old capacity. A count the 32-bit sizes cannot hold
// stops the process.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

template <typename T>
class GpuArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr uint64_t kMaxCount = 0xfffffffe;

    GpuArray() = default;
    ~GpuArray() { TVgc::systemFree(m_data); }
    GpuArray(GpuArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    GpuArray& operator=(GpuArray&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    GpuArray(const GpuArray&) = delete;
    GpuArray& operator=(const GpuArray&) = delete;

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](uint32_t i) { return m_data[i]; }
    const T& operator[](uint32_t i) const { return m_data[i]; }
    T& last() { return m_data[m_count - 1]; }
    const T& last() const { return m_data[m_count - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Room for n more without a further allocation.
    void reserve(uint32_t n)
    {
        uint64_t wanted = uint64_t(m_count) + n;
        if (wanted >= m_capacity)
            grow(wanted);
    }
    // As reserve, answering false instead of stopping when the system has
    // no memory for it.
    bool tryReserve(uint32_t n)
    {
        uint64_t wanted = uint64_t(m_count) + n;
        if (wanted < m_capacity)
            return true;
        if (wanted > kMaxCount || wanted * sizeof(T) > UINT32_MAX)
            return false;
        return reallocate(grownCapacity(wanted), TVgc::kSystemAllocCanFail);
    }
    void append(const T& value)
    {
        reserve(1);
        m_data[m_count++] = value;
    }
    // n elements appended, their values left to the caller.
    T* appendUninitialized(uint32_t n)
    {
        reserve(n);
        T* first = m_data + m_count;
        m_count += n;
        return first;
    }
    void insert(uint32_t index, const T& value)
    {
        reserve(1);
        std::memmove(m_data + index + 1, m_data + index, (m_count - index) * sizeof(T));
        m_data[index] = value;
        ++m_count;
    }
    void remove(uint32_t index)
    {
        std::memmove(m_data + index, m_data + index + 1, (m_count - index - 1) * sizeof(T));
        --m_count;
    }
    void removeLast() { --m_count; }
    // Within the capacity: elements written past the count after reserve
    // join it, and a smaller count drops the rest.
    void setCount(uint32_t count) { m_count = count; }
    void clear() { m_count = 0; }
    // The count grown to n, new elements zeroed.
    void resizeZeroed(uint32_t n)
    {
        if (n <= m_count) {
            m_count = n;
            return;
        }
        T* added = appendUninitialized(n - m_count);
        std::memset(static_cast<void*>(added), 0, (m_data + n - added) * sizeof(T));
    }
    // The capacity trimmed to the count.
    void shrink()
    {
        if (m_capacity == m_count)
            return;
        reallocate(m_count);
    }
    // Everything released.
    void reset()
    {
        TVgc::systemFree(m_data);
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

private:
    void grow(uint64_t wanted)
    {
        if (wanted > kMaxCount || wanted * sizeof(T) > UINT32_MAX)
            TVgc::GCHeap::failTooLarge();
        reallocate(grownCapacity(wanted));
    }
    uint32_t grownCapacity(uint64_t wanted) const
    {
        uint64_t capacity = wanted;
        if (capacity < 16)
            capacity = 16;
        if (capacity < 2 * uint64_t(m_capacity))
            capacity = 2 * uint64_t(m_capacity);
        if (capacity > kMaxCount || capacity * sizeof(T) > UINT32_MAX)
            capacity = wanted;
        return uint32_t(capacity);
    }
    bool reallocate(uint32_t capacity, int flags = 0)
    {
        T* data = nullptr;
        if (capacity) {
            data = static_cast<T*>(TVgc::systemAlloc(size_t(capacity) * sizeof(T), flags));
            if (!data)
                return false;
        }
        if (m_count)
            std::memcpy(static_cast<void*>(data), m_data, size_t(m_count) * sizeof(T));
        TVgc::systemFree(m_data);
        m_data = data;
        m_capacity = capacity;
        return true;
    }

    T* m_data = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

} // namespace coreplayer
