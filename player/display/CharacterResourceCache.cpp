/*
 * Keeps each resource in two structures at once: the hash table finds it by key, the renderer's
 * list orders it by use and may evict it. An eviction comes back through entryEvicted, which
 * removes the key from the table; the table then releases the entry, and with it the resource.
 */
#include "player/display/CharacterResourceCache.h"

#include <new>

#include "player/gpu/GpuResourceList.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kBucketCount = 127;

const void* tableKey(int32_t key)
{
    // Going through uint32_t keeps a negative key from being sign-extended: -1 becomes 0xffffffff
    // on 64-bit platforms too.
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(key)));
}

} // namespace

// Deleting an entry deletes its resource, then takes it off the renderer's
// list.
class CharacterResourceCache::Entry final : public GpuResourceNode {
public:
    Entry(int32_t key, CachedGpuResource* resource) : key(key), resource(resource) { size = resource->byteSize(key); }
    ~Entry() override { delete resource; }

    const int32_t key;
    CachedGpuResource* const resource;
};

CharacterResourceCache::CharacterResourceCache() : HashTable(kBucketCount) {}

CharacterResourceCache::~CharacterResourceCache()
{
    // The base's destructor would release the entries through its own,
    // empty, releaseEntry.
    removeAll();
}

CharacterResourceCache* CharacterResourceCache::create()
{
    auto* cache = new (TVgc::systemAlloc(sizeof(CharacterResourceCache))) CharacterResourceCache();
    // A constructor cannot return failure, so a table without buckets is the sign that its
    // allocation failed.
    if (cache->bucketCount() == 0) {
        destroy(cache);
        return nullptr;
    }
    return cache;
}

void CharacterResourceCache::destroy(CharacterResourceCache* cache)
{
    if (!cache)
        return;
    // The cache was built by placement new in system memory, so it is destroyed by hand and freed
    // by the matching call.
    cache->~CharacterResourceCache();
    TVgc::systemFree(cache);
}

void CharacterResourceCache::destroyEntry(Entry* entry)
{
    entry->~Entry();
    TVgc::systemFree(entry);
}

void CharacterResourceCache::releaseEntry(const void*, void* value)
{
    destroyEntry(static_cast<Entry*>(value));
}

bool CharacterResourceCache::insert(GpuResourceList& list, int32_t key, CachedGpuResource* resource)
{
    auto* entry = new (TVgc::systemAlloc(sizeof(Entry))) Entry(key, resource);
    // The table comes first: if it refuses the entry, no list holds it yet and it can simply be
    // destroyed.
    if (!HashTable::insert(tableKey(key), entry)) {
        destroyEntry(entry);
        return false;
    }
    entry->removalCallback = entryEvicted;
    entry->user = this;
    list.addToFront(*entry);
    return true;
}

CachedGpuResource* CharacterResourceCache::find(int32_t key)
{
    void* value = nullptr;
    if (!lookup(tableKey(key), &value))
        return nullptr;
    auto* entry = static_cast<Entry*>(value);
    if (GpuResourceList* list = entry->list())
        list->moveToFront(*entry);
    return entry->resource;
}

void CharacterResourceCache::entryEvicted(GpuResourceNode& node, void* cache)
{
    static_cast<CharacterResourceCache*>(cache)->remove(tableKey(static_cast<Entry&>(node).key));
}

} // namespace coreplayer
