#pragma once

// A chained hash table outside the collector whose memory, hashing, key
// comparison and key release are virtual hooks; the base hashes and compares
// pointers. The load factor stays below one half: an insert that brings the
// count to half the buckets doubles them.

#include <cstdint>

namespace coreplayer {

class HashTable {
public:
    struct Entry {
        Entry* next;
        const void* key;
        void* value;
    };

    using ValueVisitor = void (*)(void* value, void* user);
    // Walking stops at the first answer whose bit 0 is clear.
    using EntryVisitor = int32_t (*)(const void* key, void* value, void* user);

    // 0 buckets make a table whose inserts fail.
    explicit HashTable(int32_t bucketCount);
    virtual ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // An equal key's entry takes the new key and value (the old pair is released).
    bool insert(const void* key, void* value);
    bool lookup(const void* key, void** out) const;
    bool remove(const void* key);
    void removeAll();
    void forEach(ValueVisitor fn, void* user) const;
    void forEachUntil(EntryVisitor fn, void* user) const;

    int32_t entryCount() const { return m_entryCount; }
    int32_t bucketCount() const { return m_bucketCount; }

protected:
    virtual Entry* allocateEntry();
    virtual void freeEntry(Entry* entry);
    // A count above 0xfffffffe or of 2^29 or more stops the process.
    virtual Entry** allocateBuckets(int64_t count);
    virtual void freeBuckets(Entry** buckets);
    virtual uint64_t hash(const void* key) const;
    virtual bool keysEqual(const void* entryKey, const void* key) const;
    virtual void releaseEntry(const void* key, void* value);

private:
    Entry** bucketFor(const void* key) const;
    void rehash();

    Entry** m_buckets = nullptr;
    int32_t m_entryCount = 0;
    int32_t m_bucketCount = 0;
};

} // namespace coreplayer
