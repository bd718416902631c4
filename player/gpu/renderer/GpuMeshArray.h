#pragma once

// An array a mesh owns, taken from the system allocator so that memory the
// system cannot give ends in the heap's out-of-memory abort. Its byte size
// is a 32-bit count: an array asked for beyond that stops there too, before
// anything is read into it.

#include <cstdint>
#include <utility>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

template <typename T>
class GpuMeshArray {
public:
    static constexpr uint64_t kMaxBytes = UINT32_MAX;

    GpuMeshArray() = default;
    explicit GpuMeshArray(int64_t capacity)
    {
        if (capacity <= 0)
            return;
        if (uint64_t(capacity) > kMaxBytes / sizeof(T))
            TVgc::GCHeap::failTooLarge();
        m_data = static_cast<T*>(TVgc::systemAlloc(size_t(capacity) * sizeof(T)));
        m_capacity = int32_t(capacity);
    }
    ~GpuMeshArray() { TVgc::systemFree(m_data); }
    GpuMeshArray(GpuMeshArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
          m_count(std::exchange(other.m_count, 0))
    {
    }
    GpuMeshArray& operator=(GpuMeshArray&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
        return *this;
    }
    GpuMeshArray(const GpuMeshArray&) = delete;
    GpuMeshArray& operator=(const GpuMeshArray&) = delete;

    // Within the capacity asked for at construction.
    void append(const T& value) { m_data[m_count++] = value; }

    const T* data() const { return m_data; }
    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    const T& operator[](int32_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

} // namespace coreplayer
