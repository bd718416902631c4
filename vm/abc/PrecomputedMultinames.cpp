/*
 * Decodes a pool's multinames into one array behind the object and keeps what they refer to alive.
 * create fills the entries through parseMultiname and store, and gcTrace marks each entry's name
 * and its namespace or namespace set in bounded steps.
 */
#include "vm/abc/PrecomputedMultinames.h"

#include <algorithm>
#include <new>

#include "vm/abc/PoolObject.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

PrecomputedMultinames* PrecomputedMultinames::create(TVgc::GC* gc, PoolObject* pool, uint32_t count)
{
    if (count > kMaxCount)
        TVgc::GCHeap::failTooLarge();
    constexpr uint32_t kFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace;
    void* memory = gc->allocateExtra(sizeof(PrecomputedMultinames), size_t(count) * sizeof(Multiname), kFlags);
    auto* table = new (memory) PrecomputedMultinames(count);
    for (uint32_t i = 1; i < count; ++i) {
        Multiname name;
        pool->parseMultiname(int32_t(i), name);
        table->store(i, name);
    }
    return table;
}

void PrecomputedMultinames::store(uint32_t index, const Multiname& name)
{
    entries()[index] = name;
    // One barrier for the name and the namespace the entry now holds.
    TVgc::GC* gc = collector();
    // A table already scanned in this marking would hide the new references from the collector, so
    // it is queued for another scan.
    if (gc->isMarking())
        TVgc::barrier::regrayIfBlack(gc, this);
}

bool PrecomputedMultinames::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // Entry 0 is never stored, so the first step starts at 1; a count of 0 or 1 marks nothing.
    const size_t first = std::max<size_t>(cursor * kTraceStep, 1);
    const size_t end = std::min(cursor * kTraceStep + kTraceStep, size_t(m_count));
    for (size_t i = first; i < end; ++i) {
        gc->markReference(entries()[i].name());
        gc->markReference(entries()[i].hasNamespaceSet() ? static_cast<const void*>(entries()[i].namespaceSet())
                                                         : entries()[i].singleNamespace());
    }
    return end < size_t(m_count);
}

} // namespace razuvez
