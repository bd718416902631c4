/*
 * Keeps counted references to a few compiled patterns and decides on each miss which one to give
 * up. A caller goes through lookup first; on a miss it gets an emptied entry, compiles, and calls
 * fill, and until then the entry's null source keeps find from returning it. m_uses is both the
 * clock for the stamps and the count of lookups, and two tallies of evicted entries decide when
 * the cache switches itself off.
 */
#include "vm/core/RegExpCache.h"

#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// The cache lies in the core, outside collector memory: its counted slots
// take the slot-only barrier, which finds no container there.
template <typename T>
void storeCounted(T*& slot, T* value)
{
    TVgc::GC::writeBarrierRCAtSlot(&slot, value);
}

template <typename T>
void clearCounted(T*& slot)
{
    TVgc::GC::clearRCSlot(&slot);
}

} // namespace

RegExpCacheEntry* RegExpCache::lookup(String* source, String* flags, bool& found)
{
    found = false;
    if (m_disabled)
        return nullptr;
    if (RegExpCacheEntry* hit = find(source, flags)) {
        hit->stamp = ++m_uses;
        ++hit->hits;
        found = true;
        return hit;
    }
    RegExpCacheEntry* victim = leastRecentlyUsed();
    // Tallied before release and the reset of hits, while the victim's count still tells how it
    // was used.
    account(*victim);
    // With 20 extra uses tallied, the 201st single-use eviction passes 10 * 20 and, once m_uses is
    // over 1000, turns the cache off.
    if (m_uses > kLookupsBeforeJudging && m_singleUseEvictions > kSingleUseRatio * m_extraUses) {
        // Offering no entry, rather than one the caller must know not to fill.
        m_disabled = true;
        return nullptr;
    }
    release(*victim);
    victim->stamp = ++m_uses;
    victim->hits = 1;
    return victim;
}

bool RegExpCache::contains(String* source, String* flags) const
{
    if (m_disabled)
        return false;
    for (const RegExpCacheEntry& entry : m_entries) {
        if (entry.source && entry.source == source && entry.flags == flags)
            return true;
    }
    return false;
}

void RegExpCache::fill(RegExpCacheEntry* entry, String* source, String* flags, TVgc::RCObject* compiled)
{
    storeCounted(entry->source, source);
    storeCounted(entry->flags, flags);
    storeCounted(entry->compiled, compiled);
}

void RegExpCache::clear()
{
    for (RegExpCacheEntry& entry : m_entries) {
        release(entry);
        entry.stamp = 0;
        entry.hits = 0;
    }
    m_uses = 0;
    m_singleUseEvictions = 0;
    m_extraUses = 0;
    m_disabled = false;
}

RegExpCacheEntry* RegExpCache::find(String* source, String* flags)
{
    for (RegExpCacheEntry& entry : m_entries) {
        if (entry.source && entry.source == source && entry.flags == flags)
            return &entry;
    }
    return nullptr;
}

RegExpCacheEntry* RegExpCache::leastRecentlyUsed()
{
    // Stamps in use start at 1, so entries never used, at 0, are taken first, lowest index first.
    RegExpCacheEntry* oldest = &m_entries[0];
    for (RegExpCacheEntry& entry : m_entries) {
        if (entry.stamp < oldest->stamp)
            oldest = &entry;
    }
    return oldest;
}

void RegExpCache::account(const RegExpCacheEntry& victim)
{
    if (victim.hits == 1)
        ++m_singleUseEvictions;
    else if (victim.hits >= 2)
        m_extraUses += victim.hits - 1;
}

void RegExpCache::release(RegExpCacheEntry& entry)
{
    clearCounted(entry.source);
    clearCounted(entry.flags);
    clearCounted(entry.compiled);
    entry.options = 0;
    entry.global = false;
    entry.hasNamedGroups = false;
}

} // namespace razuvez
