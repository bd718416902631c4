/*
 * Keeps the process-wide list of which pool each core made from a compiled record, and finds a
 * record by its identity bytes. Pools are appended by add, looked up newest first by poolFor and
 * taken out by remove, all under one spin lock. The record list itself is read without a lock, so
 * it must not change while a load searches it.
 */
#include "vm/abc/CompiledAbcRecord.h"

#include <cstring>

#include "vm/gc/SpinLock.h"
#include "vm/gc/SystemAlloc.h"

namespace razuvez {

CompiledAbcRecordList kCompiledAbcRecords;

namespace {

// Held only to copy a few words: allocation happens outside it, so an
// out-of-memory abort can never leave it taken.
TVgc::SpinLock& poolListLock()
{
    static TVgc::SpinLock lock;
    return lock;
}

constexpr uint32_t kFirstCapacity = 4;

} // namespace

uint32_t PoolsByCore::size() const
{
    TVgc::SpinLock::Holder hold(poolListLock());
    return uint32_t(end - begin);
}

void PoolsByCore::add(PoolObject* pool, VmCore* core)
{
    for (;;) {
        poolListLock().lock();
        if (end != capacityEnd) {
            *end++ = {pool, core};
            poolListLock().unlock();
            return;
        }
        const size_t used = size_t(end - begin);
        poolListLock().unlock();

        // An empty list grows to 4 pairs and a full one doubles: the fifth pair finds used = 4,
        // gets room for 8, and is stored on the next turn of the loop.
        const size_t capacity = used ? used * 2 : kFirstCapacity;
        auto* grown = static_cast<PoolCorePair*>(TVgc::systemAlloc(capacity * sizeof(PoolCorePair)));
        PoolCorePair* old = nullptr;
        poolListLock().lock();
        // Another thread may have grown the list meanwhile; then try again.
        if (size_t(end - begin) == used && end == capacityEnd) {
            if (used)
                std::memcpy(grown, begin, used * sizeof(PoolCorePair));
            old = begin;
            begin = grown;
            end = grown + used;
            capacityEnd = grown + capacity;
            grown = nullptr;
        }
        poolListLock().unlock();
        // Both blocks are freed after the unlock: old when this thread replaced it, grown when
        // another thread changed the list first.
        TVgc::systemFreeNonNull(old);
        TVgc::systemFreeNonNull(grown);
    }
}

PoolObject* PoolsByCore::poolFor(const VmCore* core) const
{
    TVgc::SpinLock::Holder hold(poolListLock());
    for (const PoolCorePair* pair = end; pair != begin;) {
        --pair;
        if (pair->core == core)
            return pair->pool;
    }
    return nullptr;
}

void PoolsByCore::remove(const PoolObject* pool)
{
    PoolCorePair* emptied = nullptr;
    poolListLock().lock();
    // Pairs move down in place and keep their order, which the newest-first search of poolFor
    // depends on.
    PoolCorePair* kept = begin;
    for (PoolCorePair* pair = begin; pair != end; ++pair) {
        if (pair->pool != pool)
            *kept++ = *pair;
    }
    end = kept;
    // An empty list gives its memory back, so a record outlives no core's data.
    if (begin == end) {
        emptied = begin;
        begin = end = capacityEnd = nullptr;
    }
    poolListLock().unlock();
    TVgc::systemFreeNonNull(emptied);
}

const CompiledAbcRecord* CompiledAbcRecordList::findByIdentity(const uint8_t* identity) const
{
    for (uint64_t i = 0; i < count; ++i) {
        const CompiledAbcRecord* record = records[i];
        if (std::memcmp(record->identity, identity, CompiledAbcRecord::kIdentityLength) == 0)
            return record;
    }
    return nullptr;
}

} // namespace razuvez
