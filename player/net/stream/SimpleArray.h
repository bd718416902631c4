#pragma once

// The growable array of a stream's playback records (sample pointers,
// positions, frame descriptions): elements are plain values moved as bytes.
// It grows in steps of twice its capacity, so that a store that grows one
// sample at a time reallocates rarely. A growth that cannot be had (its
// size past 32 bits, or memory refused) leaves the array as it was.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace coreplayer {

template <typename T>
class SimpleArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
    static constexpr uint32_t kInitialCapacity = 8;

    explicit SimpleArray(uint32_t initialCapacity = kInitialCapacity)
    {
        resize(initialCapacity);
        resize(0);
    }
    virtual ~SimpleArray() { std::free(m_data); }
    SimpleArray(const SimpleArray&) = delete;
    SimpleArray& operator=(const SimpleArray&) = delete;

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    T& operator[](uint32_t index) { return m_data[index]; }
    const T& operator[](uint32_t index) const { return m_data[index]; }

    // Elements past the old count are not set; false when the room cannot
    // be had.
    bool resize(uint32_t count)
    {
        if (m_capacity < count) {
            uint64_t grown = count;
            if (m_capacity != 0) {
                const uint64_t step = uint64_t(m_capacity) * 2;
                grown = step * (count / step + 1);
            }
            if (grown > UINT32_MAX)
                return false;
            T* block = static_cast<T*>(std::malloc(size_t(grown) * sizeof(T)));
            if (!block)
                return false;
            if (m_count)
                std::memcpy(block, m_data, size_t(m_count) * sizeof(T));
            std::free(m_data);
            m_data = block;
            m_capacity = uint32_t(grown);
        }
        m_count = count;
        return true;
    }

    // Within the array the later elements move up; past its end the gap
    // between the old end and the index is zeroed.
    bool insertAt(uint32_t index, const T& value)
    {
        const uint32_t old = m_count;
        if (index < old) {
            if (old == UINT32_MAX || !resize(old + 1))
                return false;
            std::memmove(m_data + index + 1, m_data + index, size_t(old - index) * sizeof(T));
        } else {
            if (index == UINT32_MAX || !resize(index + 1))
                return false;
            if (index > old)
                std::memset(static_cast<void*>(m_data + old), 0, size_t(index - old) * sizeof(T));
        }
        m_data[index] = value;
        return true;
    }

    bool append(const T& value) { return insertAt(m_count, value); }

    void removeAt(uint32_t index) { removeRange(index, index); }

    // first to last, both included.
    void removeRange(uint32_t first, uint32_t last)
    {
        std::memmove(m_data + first, m_data + last + 1, size_t(m_count - last - 1) * sizeof(T));
        m_count -= last - first + 1;
    }

private:
    T* m_data = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

} // namespace coreplayer
