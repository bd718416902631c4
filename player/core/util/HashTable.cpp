/*
 * Keeps entries in singly linked chains, one per bucket, with new ones put at the head. Insert,
 * lookup and remove pick a chain by hash modulo the bucket count and walk it with keysEqual, so
 * keys that compare equal must also hash equal. A table without buckets rejects inserts and finds
 * nothing.
 */
#include "player/core/util/HashTable.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

HashTable::HashTable(int32_t bucketCount)
{
    if (bucketCount <= 0)
        return;
    m_buckets = allocateBuckets(bucketCount);
    if (m_buckets)
        m_bucketCount = bucketCount;
}

HashTable::~HashTable()
{
    // Virtual calls made here reach this class's own hooks even for a derived object, so a
    // subclass that relies on its releaseEntry or freeEntry has to call removeAll in its own
    // destructor.
    removeAll();
    freeBuckets(m_buckets);
}

HashTable::Entry* HashTable::allocateEntry()
{
    return static_cast<Entry*>(TVgc::systemAlloc(sizeof(Entry), TVgc::kSystemAllocZero));
}

void HashTable::freeEntry(Entry* entry)
{
    TVgc::systemFreeNonNull(entry);
}

HashTable::Entry** HashTable::allocateBuckets(int64_t count)
{
    // With 8-byte pointers, 2^29 buckets would take 2^32 bytes; the limit keeps the byte size
    // within 32 bits.
    if (count > int64_t(0xfffffffe) || count >= (int64_t(1) << 29) || count < 0)
        TVgc::GCHeap::failTooLarge();
    return static_cast<Entry**>(TVgc::systemAlloc(size_t(count) * sizeof(Entry*), TVgc::kSystemAllocZero));
}

void HashTable::freeBuckets(Entry** buckets)
{
    TVgc::systemFreeNonNull(buckets);
}

uint64_t HashTable::hash(const void* key) const
{
    return uint64_t(reinterpret_cast<uintptr_t>(key));
}

bool HashTable::keysEqual(const void* entryKey, const void* key) const
{
    return entryKey == key;
}

void HashTable::releaseEntry(const void*, void*) {}

HashTable::Entry** HashTable::bucketFor(const void* key) const
{
    return &m_buckets[hash(key) % uint64_t(m_bucketCount)];
}

bool HashTable::insert(const void* key, void* value)
{
    if (!m_buckets)
        return false;
    Entry** bucket = bucketFor(key);
    Entry* entry = *bucket;
    while (entry && !keysEqual(entry->key, key))
        entry = entry->next;
    if (entry) {
        // The old pair is released even when the same pointers are being stored again.
        releaseEntry(entry->key, entry->value);
        entry->key = key;
        entry->value = value;
    } else {
        entry = allocateEntry();
        if (!entry)
            return false;
        entry->key = key;
        entry->value = value;
        entry->next = *bucket;
        *bucket = entry;
        ++m_entryCount;
    }
    // With 8 buckets the fourth entry brings growth to 16. The entry is already linked, so the
    // insert succeeds whether or not the table could grow.
    if (m_entryCount >= m_bucketCount / 2)
        rehash();
    return true;
}

void HashTable::rehash()
{
    const int64_t count = int64_t(m_bucketCount) * 2;
    Entry** grown = allocateBuckets(count);
    // Nothing has moved yet, so a failed allocation leaves the table usable, with longer chains.
    if (!grown)
        return;
    for (int32_t i = 0; i < m_bucketCount; ++i) {
        while (Entry* entry = m_buckets[i]) {
            // Entries are relinked, not copied, so the old bucket must take over next before it is
            // overwritten.
            m_buckets[i] = entry->next;
            Entry** bucket = &grown[hash(entry->key) % uint64_t(count)];
            entry->next = *bucket;
            *bucket = entry;
        }
    }
    freeBuckets(m_buckets);
    m_buckets = grown;
    m_bucketCount = int32_t(count);
}

bool HashTable::lookup(const void* key, void** out) const
{
    if (!m_buckets)
        return false;
    for (Entry* entry = *bucketFor(key); entry; entry = entry->next) {
        if (keysEqual(entry->key, key)) {
            *out = entry->value;
            return true;
        }
    }
    return false;
}

bool HashTable::remove(const void* key)
{
    if (!m_buckets)
        return false;
    // link points at the pointer that leads to the entry, so the head of a chain and its middle
    // unlink alike.
    for (Entry** link = bucketFor(key); *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (keysEqual(entry->key, key)) {
            *link = entry->next;
            releaseEntry(entry->key, entry->value);
            freeEntry(entry);
            --m_entryCount;
            return true;
        }
    }
    return false;
}

void HashTable::removeAll()
{
    if (m_entryCount == 0)
        return;
    for (int32_t i = 0; i < m_bucketCount; ++i) {
        while (Entry* entry = m_buckets[i]) {
            m_buckets[i] = entry->next;
            releaseEntry(entry->key, entry->value);
            freeEntry(entry);
        }
    }
    m_entryCount = 0;
}

void HashTable::forEach(ValueVisitor fn, void* user) const
{
    if (m_entryCount == 0)
        return;
    for (int32_t i = 0; i < m_bucketCount; ++i) {
        // next is read after fn returns, so the visitor must not remove the entry it was given.
        for (Entry* entry = m_buckets[i]; entry; entry = entry->next)
            fn(entry->value, user);
    }
}

void HashTable::forEachUntil(EntryVisitor fn, void* user) const
{
    if (m_entryCount == 0)
        return;
    for (int32_t i = 0; i < m_bucketCount; ++i) {
        for (Entry* entry = m_buckets[i]; entry; entry = entry->next) {
            if (!(fn(entry->key, entry->value, user) & 1))
                return;
        }
    }
}

} // namespace coreplayer
