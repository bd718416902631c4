#pragma once

// A growable array of raw pointers outside the collector. Items are not
// owned, and the collector never scans the list: it must not hold the only
// reference to a collector object.

#include <cstdint>

namespace coreplayer {

class ArrayList {
public:
    // The first capacity is 24.
    ArrayList();
    ~ArrayList();
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    // Room for n items: about seven quarters of the capacity plus eight,
    // rounded down to a multiple of eight.
    void grow(int32_t n);

    // Null outside 0 to count - 1.
    void* get(int32_t i) const;
    // The previous item; outside the range null, and nothing is stored.
    void* set(int32_t i, void* p);
    int32_t indexOf(const void* p) const;
    // i from 0 to count inclusive; false for any other i.
    bool insert(int32_t i, void* p);
    // The new item's index, or -1.
    int32_t add(void* p);
    // The items after i move down by one; false outside 0 to count - 1.
    bool removeAt(int32_t i);

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    void** m_items = nullptr;
};

} // namespace coreplayer
