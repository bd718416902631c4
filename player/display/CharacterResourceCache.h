#pragma once

// Renderer resources that every instance of a character shares (a shape's
// tessellated paths, the path of one glyph), kept on the character under a
// 32-bit key of the caller's choosing (the glyph index for fonts). Each entry
// also sits in the renderer's resource list, which orders them by use and
// evicts them; an evicted entry leaves the cache with its resource.

#include <cstdint>

#include "player/core/util/HashTable.h"

namespace coreplayer {

class GpuResourceList;
class GpuResourceNode;

class CachedGpuResource {
public:
    virtual ~CachedGpuResource() = default;
    // Bytes the resource counts against the renderer's budget.
    virtual uint64_t byteSize(int32_t key) const = 0;
};

class CharacterResourceCache : private HashTable {
public:
    // From the system allocator; null when the table cannot be made.
    static CharacterResourceCache* create();
    // Deletes every entry and its resource; none calls back.
    static void destroy(CharacterResourceCache* cache);

    // Takes the resource, at the front of the renderer's list; an entry of
    // the same key goes. False when the entry cannot be stored, the
    // resource then deleted.
    bool insert(GpuResourceList& list, int32_t key, CachedGpuResource* resource);
    // Marks the entry as just used.
    CachedGpuResource* find(int32_t key);
    int32_t count() const { return entryCount(); }

private:
    class Entry;

    CharacterResourceCache();
    ~CharacterResourceCache() override;
    void releaseEntry(const void* key, void* value) override;
    static void destroyEntry(Entry* entry);
    static void entryEvicted(GpuResourceNode& node, void* cache);
};

} // namespace coreplayer
