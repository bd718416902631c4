#pragma once

// A small ordered map from signed 32-bit keys to pointer-sized values, kept
// as two parallel arrays sorted by key. A movie fills its maps in increasing
// key order, which appends without searching. The values are not owned.

#include <cstdint>

namespace coreplayer {

class SortedIntMap {
public:
    static constexpr int32_t kDefaultCapacity = 1024;

    explicit SortedIntMap(int32_t capacity = kDefaultCapacity) { init(capacity); }
    ~SortedIntMap() { destroy(); }
    SortedIntMap(const SortedIntMap&) = delete;
    SortedIntMap& operator=(const SortedIntMap&) = delete;

    // Capacity 0 allocates nothing until the first put.
    void init(int32_t capacity);
    void destroy();

    // The key's index, or the one's complement of its insertion point.
    int32_t find(int32_t key) const;
    // The value the key had, or null when it is new.
    void* put(int32_t key, void* value);
    bool contains(int32_t key) const { return find(key) >= 0; }

    // Null outside 0 to count - 1.
    void* valueAt(int32_t index) const;
    // -1 outside 0 to count - 1.
    int32_t keyAt(int32_t index) const;
    // The key's index, else that of the greatest smaller key; -1 when none.
    int32_t floorIndex(int32_t key) const;
    // The key's index, else that of the smallest greater key; count when none.
    int32_t ceilIndex(int32_t key) const;

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    // The arrays stay for the next entries.
    void clear() { m_count = 0; }

private:
    void allocate(int32_t capacity);
    void growIfFull();
    void insertAt(int32_t index, int32_t key, void* value);

    int32_t* m_keys = nullptr;
    void** m_values = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

} // namespace coreplayer
