#pragma once

// A chained hash table from 32-bit ids to pointers, for the tables of
// worker isolates and their threads. Ids hash by their bits above the
// lowest three; an insert that brings the entries to half the buckets
// doubles the buckets. Memory comes from the fixed allocator, which stops
// the process when it has none: these tables hold a few entries per worker.

#include <cstdint>

#include "vm/gc/FixedMalloc.h"

namespace razuvez {

template <typename T>
class IdTable {
public:
    explicit IdTable(uint32_t buckets) : m_bucketCount(buckets), m_buckets(allocateBuckets(buckets)) {}
    ~IdTable()
    {
        clear();
        TVgc::FixedMalloc::instance()->free(m_buckets);
    }
    IdTable(const IdTable&) = delete;
    IdTable& operator=(const IdTable&) = delete;

    T* find(int32_t id) const
    {
        for (Entry* entry = m_buckets[bucketOf(id, m_bucketCount)]; entry; entry = entry->next) {
            if (entry->id == id)
                return entry->value;
        }
        return nullptr;
    }

    // The value stored before under the id, or null.
    T* put(int32_t id, T* value)
    {
        for (Entry* entry = m_buckets[bucketOf(id, m_bucketCount)]; entry; entry = entry->next) {
            if (entry->id == id) {
                T* old = entry->value;
                entry->value = value;
                return old;
            }
        }
        auto* entry = static_cast<Entry*>(TVgc::FixedMalloc::instance()->alloc(sizeof(Entry)));
        Entry*& bucket = m_buckets[bucketOf(id, m_bucketCount)];
        *entry = Entry{bucket, id, value};
        bucket = entry;
        if (++m_count * 2 >= m_bucketCount)
            grow();
        return nullptr;
    }

    // The value taken out, or null.
    T* remove(int32_t id)
    {
        for (Entry** link = &m_buckets[bucketOf(id, m_bucketCount)]; *link; link = &(*link)->next) {
            Entry* entry = *link;
            if (entry->id == id) {
                *link = entry->next;
                T* value = entry->value;
                TVgc::FixedMalloc::instance()->free(entry);
                --m_count;
                return value;
            }
        }
        return nullptr;
    }

    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (uint32_t i = 0; i < m_bucketCount; ++i) {
            for (Entry* entry = m_buckets[i]; entry; entry = entry->next)
                visit(entry->id, entry->value);
        }
    }

    // Takes every entry out; the values stay with the caller.
    void clear()
    {
        for (uint32_t i = 0; i < m_bucketCount; ++i) {
            while (Entry* entry = m_buckets[i]) {
                m_buckets[i] = entry->next;
                TVgc::FixedMalloc::instance()->free(entry);
            }
        }
        m_count = 0;
    }

    uint32_t count() const { return m_count; }

private:
    struct Entry {
        Entry* next;
        int32_t id;
        T* value;
    };

    static uint32_t bucketOf(int32_t id, uint32_t buckets) { return (uint32_t(id) >> 3) % buckets; }

    static Entry** allocateBuckets(uint32_t count)
    {
        return static_cast<Entry**>(
            TVgc::FixedMalloc::instance()->alloc(sizeof(Entry*) * count, TVgc::FixedMalloc::kZero));
    }

    void grow()
    {
        const uint32_t count = m_bucketCount * 2;
        Entry** buckets = allocateBuckets(count);
        for (uint32_t i = 0; i < m_bucketCount; ++i) {
            while (Entry* entry = m_buckets[i]) {
                m_buckets[i] = entry->next;
                Entry*& bucket = buckets[bucketOf(entry->id, count)];
                entry->next = bucket;
                bucket = entry;
            }
        }
        TVgc::FixedMalloc::instance()->free(m_buckets);
        m_buckets = buckets;
        m_bucketCount = count;
    }

    uint32_t m_bucketCount;
    uint32_t m_count = 0;
    Entry** m_buckets;
};

} // namespace razuvez
