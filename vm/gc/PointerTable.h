#pragma once

#include <cstdint>

namespace TVgc {

// An open-addressed table from object pointers to pointers: the sampler's
// identifier and record tables, and the collector's weak-reference table
// (GCPointerTable). Key 0 marks an empty entry, key 1 a deleted one, so real
// keys are at least 8-byte aligned addresses. The table stays at most three
// quarters used and shrinks when fewer than a fifth of its entries live.
class PointerTable {
public:
    static constexpr uint32_t kMinCapacity = 16;

    // startCapacity: a power of two; above the minimum, allocated at once.
    explicit PointerTable(uint32_t startCapacity);
    ~PointerTable();
    PointerTable(const PointerTable&) = delete;
    PointerTable& operator=(const PointerTable&) = delete;

    // The value stored under the key, or null.
    void* get(const void* key) const;
    void put(const void* key, void* value);
    // The value that was stored under the key, or null.
    void* remove(const void* key, bool allowShrink);
    // Rebuilds without deleted entries, at twice or half the capacity when the
    // live count asks for it. A shrink request gives way when memory is short.
    void rehash(bool shrink);
    // Frees the entries: the table is as it was made.
    void clear();

    uint32_t capacity() const { return m_capacity; }
    uint32_t usedEntries() const { return m_used; }
    uint32_t deletedEntries() const { return m_deleted; }
    uint32_t liveEntries() const { return m_used - m_deleted; }

    // Visits the live entries; entries removed during the walk are skipped.
    class Iterator {
    public:
        explicit Iterator(const PointerTable& table) : m_table(table) {}
        bool next(const void*& key, void*& value);

    private:
        const PointerTable& m_table;
        uint32_t m_index = 0;
    };

private:
    struct Entry {
        void* value;
        uintptr_t key;
    };
    static_assert(sizeof(Entry) == 16);

    static constexpr uintptr_t kEmptyKey = 0;
    static constexpr uintptr_t kDeletedKey = 1;

    uint32_t findSlot(uintptr_t key) const;
    static uint32_t findSlotIn(const Entry* entries, uint32_t capacity, uintptr_t key);
    uint32_t nextCapacity() const;
    bool usesSharedEmptyArray() const;
    void allocateStartArray();

    const uint32_t m_startCapacity;
    Entry* m_entries;
    uint32_t m_capacity = kMinCapacity;
    uint32_t m_used = 0;
    uint32_t m_deleted = 0;
};

} // namespace TVgc
