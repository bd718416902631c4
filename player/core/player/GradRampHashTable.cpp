/*
 * Shares built colour ramps between gradient fills by reference count. acquireRamp finds or builds
 * an entry, and release sends it back to its owning table or, without an owner, counts it down
 * itself. The key given to the table lies inside the entry, so it must not change while the entry
 * is cached.
 */
#include "player/core/player/GradRampHashTable.h"

#include <new>

#include "vm/gc/GCHeap.h"

namespace coreplayer {

GradRampHashTable::GradRampHashTable() : HashTable(kBuckets) {}

GradRampHashTable::~GradRampHashTable()
{
    // Done here because a virtual call to releaseEntry no longer reaches this class's override
    // once the base destructor runs.
    removeAll();
}

uint64_t GradRampHashTable::rampHash(const GradientRecord& record)
{
    const uint32_t n = record.stopCount;
    const uint32_t mode = record.mode & 3;
    uint32_t color = record.colors[0];
    if (n != 0)
        color ^= record.colors[n - 1];
    // Two stops, mode 1 and end colours 0xFF000000 and 0xFFFFFFFF give 0x48FFFFFF. Ramps that
    // differ only in ratios or middle colours collide, and rampKeysEqual tells them apart.
    return ((n << 26) + (mode << 30)) | (color & 0x3fffffff);
}

bool GradRampHashTable::rampKeysEqual(const GradientRecord& a, const GradientRecord& b)
{
    if ((a.mode & 3) != (b.mode & 3) || a.stopCount != b.stopCount)
        return false;
    // Only stops in use are compared, so leftovers beyond stopCount do not matter.
    for (int32_t i = 0; i < a.stopCount && i < GradientRecord::kMaxStops; ++i) {
        if (a.ratios[i] != b.ratios[i] || a.colors[i] != b.colors[i])
            return false;
    }
    return true;
}

uint64_t GradRampHashTable::hash(const void* key) const
{
    return rampHash(*static_cast<const GradientRecord*>(key));
}

bool GradRampHashTable::keysEqual(const void* entryKey, const void* key) const
{
    return rampKeysEqual(*static_cast<const GradientRecord*>(entryKey), *static_cast<const GradientRecord*>(key));
}

// Fills still holding an entry when the cache goes keep it: it leaves the
// cache and is freed by its last release.
void GradRampHashTable::releaseEntry(const void*, void* value)
{
    auto* entry = static_cast<RampEntry*>(value);
    if (entry->refCount > 0)
        entry->owner = nullptr;
    else
        delete entry;
}

RampEntry* GradRampHashTable::makeUncachedRamp(const GradientRecord& record, RampBuilder build)
{
    auto* entry = new (std::nothrow) RampEntry{};
    if (!entry)
        TVgc::GCHeap::abortOutOfMemory();
    // The caller's own reference, to be given back through release.
    entry->refCount = 1;
    entry->key = record;
    entry->owner = nullptr;
    build(record, entry->ramp);
    return entry;
}

void GradRampHashTable::release(RampEntry* entry)
{
    if (!entry)
        return;
    if (entry->owner) {
        entry->owner->releaseRamp(entry);
        return;
    }
    if (--entry->refCount <= 0)
        delete entry;
}

RampEntry* GradRampHashTable::acquireRamp(const GradientRecord& record, RampBuilder build)
{
    void* found = nullptr;
    if (lookup(&record, &found)) {
        auto* entry = static_cast<RampEntry*>(found);
        ++entry->refCount;
        return entry;
    }
    RampEntry* entry = makeUncachedRamp(record, build);
    // From here release goes through releaseRamp, which takes the entry out of the table with its
    // last user.
    entry->owner = this;
    if (!insert(&entry->key, entry)) {
        delete entry;
        TVgc::GCHeap::abortOutOfMemory();
    }
    return entry;
}

void GradRampHashTable::releaseRamp(RampEntry* entry)
{
    void* found = nullptr;
    // The pointer test ignores an entry that merely has an equal key, such as an uncached one.
    if (!lookup(&entry->key, &found) || found != entry || entry->refCount <= 0)
        return;
    // The count is already 0 when the entry is removed, which is the case releaseEntry deletes;
    // the entry must not be touched afterwards.
    if (--entry->refCount == 0)
        remove(&entry->key);
}

} // namespace coreplayer
