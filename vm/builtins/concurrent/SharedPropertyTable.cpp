/*
 * Maps byte-string keys to reference-counted channel items. Each entry is one block holding its
 * links and its key, and owns one reference to its item, given up when the entry is replaced,
 * removed or cleared. Setting a key first takes out the old entry and then inserts at the head of
 * the bucket, so a key occurs at most once.
 */
#include "vm/builtins/concurrent/SharedPropertyTable.h"

#include <cstring>

#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

namespace {

constexpr uint32_t kInitialBuckets = 127;

void* allocateZeroed(size_t size) { return TVgc::FixedMalloc::instance()->alloc(size, TVgc::FixedMalloc::kZero); }
void freeBlock(void* block) { TVgc::FixedMalloc::instance()->free(block); }

} // namespace

struct SharedPropertyTable::Entry {
    Entry* next;
    ChannelItem* item;
    uint32_t length;
    // The key's first byte; the rest runs on past the struct into extra space allocated with the
    // entry. Its extent is given by length, so a key may contain zero bytes.
    char key[1];

    bool matches(const char* other, uint32_t otherLength) const
    {
        return length == otherLength && std::memcmp(key, other, length) == 0;
    }
};

SharedPropertyTable::SharedPropertyTable()
    : m_bucketCount(kInitialBuckets), m_buckets(static_cast<Entry**>(allocateZeroed(sizeof(Entry*) * kInitialBuckets)))
{
}

SharedPropertyTable::~SharedPropertyTable()
{
    clear();
    freeBlock(m_buckets);
}

uint32_t SharedPropertyTable::hashOf(const char* key, uint32_t length)
{
    // FNV-1a.
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < length; ++i)
        hash = (hash ^ uint8_t(key[i])) * 16777619u;
    return hash;
}

SharedPropertyTable::Entry** SharedPropertyTable::bucketFor(const char* key, uint32_t length) const
{
    return &m_buckets[hashOf(key, length) % m_bucketCount];
}

void SharedPropertyTable::set(const char* key, uint32_t length, ChannelItem* item)
{
    for (Entry** link = bucketFor(key, length); *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (entry->matches(key, length)) {
            *link = entry->next;
            entry->item->release();
            freeBlock(entry);
            --m_count;
            break;
        }
    }
    if (!item)
        return;
    auto* entry = static_cast<Entry*>(allocateZeroed(sizeof(Entry) + length));
    std::memcpy(entry->key, key, length);
    entry->length = length;
    entry->item = item;
    item->addRef();
    Entry** bucket = bucketFor(key, length);
    entry->next = *bucket;
    *bucket = entry;
    // Growth keeps the chains short: with 127 buckets the 64th entry makes 128 >= 127 and the
    // table goes to 254. It comes last because it relinks the new entry too.
    if (++m_count * 2 >= m_bucketCount)
        grow();
}

ChannelItem* SharedPropertyTable::acquire(const char* key, uint32_t length) const
{
    for (Entry* entry = *bucketFor(key, length); entry; entry = entry->next) {
        if (entry->matches(key, length)) {
            // The reference is taken while the caller still has the table guarded, so the item
            // outlives a later removal of its key.
            entry->item->addRef();
            return entry->item;
        }
    }
    return nullptr;
}

void SharedPropertyTable::clear()
{
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        while (Entry* entry = m_buckets[i]) {
            m_buckets[i] = entry->next;
            entry->item->release();
            freeBlock(entry);
        }
    }
    m_count = 0;
}

void SharedPropertyTable::grow()
{
    const uint32_t count = m_bucketCount * 2;
    auto** buckets = static_cast<Entry**>(allocateZeroed(sizeof(Entry*) * count));
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        while (Entry* entry = m_buckets[i]) {
            m_buckets[i] = entry->next;
            // The bucket depends on the bucket count, so every key is hashed again. Entries are
            // relinked, not copied, which leaves the items' reference counts alone.
            Entry*& bucket = buckets[hashOf(entry->key, entry->length) % count];
            entry->next = bucket;
            bucket = entry;
        }
    }
    freeBlock(m_buckets);
    m_buckets = buckets;
    m_bucketCount = count;
}

} // namespace razuvez
