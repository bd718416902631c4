/*
 * Maps interned names to counted objects by open addressing in one collector block. Lookups,
 * inserts and removals go through probe(), which starts at the name's case-folded representative,
 * so spellings that differ in case share one probe path. Removal leaves a deleted mark that keeps
 * the path joined, and rehash() sheds these marks by moving the live entries to a new block.
 */
#include "player/core/legacy/ScriptNameTable.h"

#include "player/core/legacy/OpenAddressProbe.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

ScriptNameTable* ScriptNameTable::create(TVgc::GC* gc, uint32_t capacityHint)
{
    auto* table = new (gc, TVgc::GC::ContainsPointers) ScriptNameTable();
    table->allocateEntries(powerOfTwoAtLeast(capacityHint));
    return table;
}

ScriptNameTable::~ScriptNameTable() = default;

void ScriptNameTable::allocateEntries(uint32_t capacity)
{
    TVgc::GC* gc = collector();
    auto* entries = static_cast<Entry*>(gc->allocate(size_t(capacity) * sizeof(Entry), TVgc::GC::ContainsPointers | TVgc::GC::Zero));
    TVgc::GC::writeBarrier(gc, this, &m_entries, entries);
    m_capacity = capacity;
    m_used = 0;
    m_deleted = 0;
}

ScriptNameTable::Entry* ScriptNameTable::probe(CorePlayer& player, StringRep16* name, bool caseSensitive) const
{
    StringRep16* representative = representativeOf(player, name);
    OpenAddressProbe walk(representative, m_capacity);
    do {
        Entry& entry = m_entries[walk.position()];
        // A deleted entry matches neither test, so the walk passes over it and insert() does not
        // reuse it.
        if (entry.name == kEmptyName || entry.name == reinterpret_cast<uintptr_t>(name))
            return &entry;
        // The first spelling on the path wins here, even if an exact match lies further on.
        if (!caseSensitive && entry.name != kDeletedName
            && representativeOf(player, reinterpret_cast<StringRep16*>(entry.name)) == representative)
            return &entry;
    } while (walk.advance());
    return nullptr;
}

void ScriptNameTable::rehash(CorePlayer& player, uint32_t capacity)
{
    Entry* old = m_entries;
    const uint32_t oldCapacity = m_capacity;
    allocateEntries(capacity);
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].name <= kDeletedName)
            continue;
        // The references move along with the entries, so no count changes.
        Entry* entry = probe(player, reinterpret_cast<StringRep16*>(old[i].name), true);
        entry->name = old[i].name;
        entry->data = old[i].data;
        ++m_used;
    }
}

void ScriptNameTable::insert(CorePlayer& player, StringRep16* name, TVgc::RCObject* data)
{
    constexpr uint32_t kDeletedBeforeSameSize = 5;
    // Deleted entries still count in m_used. With fewer than 5 of them the table doubles, for
    // example from 16 to 32; with 5 or more, a rehash at the same size sheds them instead.
    if (tableWantsRehash(m_used, m_capacity))
        rehash(player, m_deleted < kDeletedBeforeSameSize ? m_capacity * 2 : m_capacity);
    Entry* entry = probe(player, name, true);
    while (!entry) {
        rehash(player, m_capacity * 2);
        entry = probe(player, name, true);
    }
    if (entry->name == kEmptyName)
        ++m_used;
    TVgc::GC::writeBarrier(collector(), m_entries, &entry->name, name);
    // The new reference is taken before the old one is dropped, so storing the object that is
    // already there cannot bring its count to zero.
    if (data)
        data->incrementRef();
    if (entry->data)
        entry->data->decrementRef();
    TVgc::GC::writeBarrier(collector(), m_entries, &entry->data, data);
}

TVgc::RCObject* ScriptNameTable::find(CorePlayer& player, StringRep16* name, bool caseSensitive) const
{
    Entry* entry = probe(player, name, caseSensitive);
    return entry && entry->name != kEmptyName ? entry->data : nullptr;
}

bool ScriptNameTable::remove(CorePlayer& player, StringRep16* name, bool caseSensitive)
{
    Entry* entry = probe(player, name, caseSensitive);
    if (!entry || entry->name == kEmptyName)
        return false;
    // m_used stays as it is, since the slot is still taken; an empty mark here would cut off names
    // stored further along the probe.
    entry->name = kDeletedName;
    if (entry->data)
        entry->data->decrementRef();
    entry->data = nullptr;
    ++m_deleted;
    return true;
}

void ScriptNameTable::releaseAll()
{
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (m_entries[i].data)
            m_entries[i].data->decrementRef();
        m_entries[i] = {kEmptyName, nullptr};
    }
    m_used = 0;
    m_deleted = 0;
}

} // namespace coreplayer
