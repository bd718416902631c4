#pragma once

// A worker's shared properties: UTF-8 names to channel items, chained in
// buckets of the fixed allocator. Not locked: the isolate's property lock
// guards it.

#include <cstdint>

namespace razuvez {

class ChannelItem;

class SharedPropertyTable {
public:
    SharedPropertyTable();
    ~SharedPropertyTable();
    SharedPropertyTable(const SharedPropertyTable&) = delete;
    SharedPropertyTable& operator=(const SharedPropertyTable&) = delete;

    // The table takes a reference to the item; null only removes what the
    // key held.
    void set(const char* key, uint32_t length, ChannelItem* item);
    // The item with one more reference for the caller, or null.
    ChannelItem* acquire(const char* key, uint32_t length) const;
    void clear();
    uint32_t count() const { return m_count; }

private:
    struct Entry;

    static uint32_t hashOf(const char* key, uint32_t length);
    Entry** bucketFor(const char* key, uint32_t length) const;
    void grow();

    uint32_t m_bucketCount;
    uint32_t m_count = 0;
    Entry** m_buckets;
};

} // namespace razuvez
