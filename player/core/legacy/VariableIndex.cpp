/*
 * Finds, adds and removes an object's variables by name through an open-addressed table of record
 * positions. The table keeps no names, so a probe reads them from the record array the caller
 * passes, which must be the array the stored positions refer to. Removal leaves a tombstone
 * instead of an empty slot, and insert rebuilds the table when it fills up, dropping the
 * tombstones on the way. Insert and rehash can both replace m_slots, so a slot number from an
 * earlier probe is void after them.
 */
#include "player/core/legacy/VariableIndex.h"

#include <cstring>

#include "player/core/legacy/OpenAddressProbe.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

// The case-blind test compares representatives, the same key that gives a probe its home slot, so
// names differing only in case meet on one walk.
bool namesMatch(CorePlayer& player, StringRep16* recordName, StringRep16* name, bool caseSensitive)
{
    if (recordName == name)
        return true;
    return !caseSensitive && recordName && name && representativeOf(player, recordName) == representativeOf(player, name);
}

} // namespace

VariableIndex* VariableIndex::create(TVgc::GC* gc, uint32_t capacityHint)
{
    auto* index = new (gc, TVgc::GC::ContainsPointers) VariableIndex();
    index->allocateSlots(powerOfTwoAtLeast(capacityHint));
    return index;
}

void VariableIndex::allocateSlots(uint32_t capacity)
{
    TVgc::GC* gc = collector();
    // The slots are plain numbers and are allocated without the pointer flag; filling them with
    // 0xff bytes makes each one kEmpty.
    auto* slots = static_cast<uint32_t*>(gc->allocate(size_t(capacity) * sizeof(uint32_t), 0));
    std::memset(slots, 0xff, size_t(capacity) * sizeof(uint32_t));
    TVgc::GC::writeBarrier(gc, this, &m_slots, slots);
    m_capacity = capacity;
    m_used = 0;
    m_deleted = 0;
}

uint32_t VariableIndex::probe(CorePlayer& player, const ScriptVariable* records, StringRep16* name,
                              bool caseSensitive) const
{
    OpenAddressProbe walk(representativeOf(player, name), m_capacity);
    do {
        const uint32_t slot = m_slots[walk.position()];
        if (slot == kEmpty)
            return walk.position();
        // A deleted slot is stepped over and does not end the walk, because the wanted name may
        // have been placed beyond it while that slot was still taken.
        if (slot != kDeleted && namesMatch(player, records[slot].name(), name, caseSensitive))
            return walk.position();
    } while (walk.advance());
    return kEmpty;
}

int32_t VariableIndex::find(CorePlayer& player, const ScriptVariable* records, StringRep16* name,
                            bool caseSensitive) const
{
    const uint32_t at = probe(player, records, name, caseSensitive);
    return at == kEmpty ? -1 : int32_t(m_slots[at]) == -1 ? -1 : int32_t(m_slots[at]);
}

// The record must already stand at position with its name set, since the name is read from there.
// A name already indexed keeps its slot and gets the new position.
void VariableIndex::insert(CorePlayer& player, const ScriptVariable* records, uint32_t position)
{
    if (tableWantsRehash(m_used, m_capacity))
        rehash(player, records);
    StringRep16* name = records[position].name();
    uint32_t at = probe(player, records, name, true);
    while (at == kEmpty) {
        // Every step missed a free slot: a table twice the size has more.
        const uint32_t* oldSlots = m_slots;
        const uint32_t oldCapacity = m_capacity;
        allocateSlots(oldCapacity * 2);
        reinsert(player, records, oldSlots, oldCapacity);
        at = probe(player, records, name, true);
    }
    // m_used grows only when an empty slot is taken, and remove does not lower it, so tombstones
    // count towards the next rehash.
    if (m_slots[at] == kEmpty)
        ++m_used;
    m_slots[at] = position;
}

bool VariableIndex::remove(CorePlayer& player, const ScriptVariable* records, StringRep16* name, bool caseSensitive)
{
    const uint32_t at = probe(player, records, name, caseSensitive);
    if (at == kEmpty || m_slots[at] == kEmpty)
        return false;
    m_slots[at] = kDeleted;
    ++m_deleted;
    return true;
}

void VariableIndex::rehash(CorePlayer& player, const ScriptVariable* records)
{
    constexpr uint32_t kDeletedBeforeSameSize = 5;
    const uint32_t* oldSlots = m_slots;
    const uint32_t oldCapacity = m_capacity;
    // Few deletions mean the table is full of live entries and must grow: capacity 16 with 4
    // deleted becomes 32, while with 5 deleted it stays 16 and only sheds its tombstones. The
    // choice is made before allocateSlots zeroes m_deleted.
    allocateSlots(m_deleted < kDeletedBeforeSameSize ? oldCapacity * 2 : oldCapacity);
    reinsert(player, records, oldSlots, oldCapacity);
}

void VariableIndex::reinsert(CorePlayer& player, const ScriptVariable* records, const uint32_t* oldSlots,
                             uint32_t oldCapacity)
{
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (oldSlots[i] != kEmpty && oldSlots[i] != kDeleted)
            insert(player, records, oldSlots[i]);
}

void VariableIndex::clear()
{
    std::memset(m_slots, 0xff, size_t(m_capacity) * sizeof(uint32_t));
    m_used = 0;
    m_deleted = 0;
}

} // namespace coreplayer
