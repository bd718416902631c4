#pragma once

#include <cstdint>

namespace TVgc {

// A list of pointers that stays valid for iteration while entries are removed
// (they leave holes, compacted once no iteration runs). Iterations start at a
// cursor so that successive requests go round the entries in turn.
class SparsePointerList {
public:
    static constexpr uint32_t kGrowth = 4;

    SparsePointerList() = default;
    ~SparsePointerList();
    SparsePointerList(const SparsePointerList&) = delete;
    SparsePointerList& operator=(const SparsePointerList&) = delete;

    // False when the C library cannot supply a larger slot array.
    bool add(void* item);
    void remove(void* item);
    bool contains(const void* item) const;
    void compact();
    void clear();

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t cursor() const { return m_cursor; }
    bool hasHoles() const { return m_holes; }

    class Iterator {
    public:
        explicit Iterator(SparsePointerList& list);
        ~Iterator();
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        // The next entry, or null at the end.
        void* next();
        // Makes the next iteration start after the entry last returned.
        void saveCursor();

    private:
        SparsePointerList& m_list;
        uint32_t m_start;
        uint32_t m_index;
        bool m_wrapped;
    };

private:
    uint32_t end() const { return m_holes ? m_capacity : m_count; }
    bool grow();
    uint32_t indexOf(const void* item) const;
    uint32_t nextOccupied(uint32_t from) const;
    void endIteration();

    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    void** m_slots = nullptr;
    uint32_t m_iterators = 0;
    bool m_holes = false;
    uint32_t m_cursor = 0;
};

} // namespace TVgc
