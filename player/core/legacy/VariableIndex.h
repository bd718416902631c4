#pragma once

// The hash index of an object's variable table: slots hold record
// positions, -1 for empty and -2 for deleted. One index serves both case
// rules, since a name and its case-folded form share their home slot.

#include <cstdint>

#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class CorePlayer;
class StringRep16;
struct ScriptVariable;

class VariableIndex : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kEmpty = 0xffffffff;
    static constexpr uint32_t kDeleted = 0xfffffffe;

    // Capacity the smallest power of two at or above the hint, at least 2.
    static VariableIndex* create(TVgc::GC* gc, uint32_t capacityHint);

    // The record's position, or -1.
    int32_t find(CorePlayer& player, const ScriptVariable* records, StringRep16* name, bool caseSensitive) const;
    void insert(CorePlayer& player, const ScriptVariable* records, uint32_t position);
    // False when the name was absent.
    bool remove(CorePlayer& player, const ScriptVariable* records, StringRep16* name, bool caseSensitive);
    void rehash(CorePlayer& player, const ScriptVariable* records);
    // Every slot empty, both counts zero.
    void clear();

    uint32_t capacity() const { return m_capacity; }
    uint32_t used() const { return m_used; }
    uint32_t deleted() const { return m_deleted; }

private:
    VariableIndex() = default;
    void allocateSlots(uint32_t capacity);
    // The slot that holds the name, or the empty slot that ends its probe;
    // kEmpty when the probe ran out.
    uint32_t probe(CorePlayer& player, const ScriptVariable* records, StringRep16* name, bool caseSensitive) const;
    void reinsert(CorePlayer& player, const ScriptVariable* records, const uint32_t* oldSlots, uint32_t oldCapacity);

    uint32_t m_capacity = 0;
    uint32_t* m_slots = nullptr;
    uint32_t m_used = 0;
    uint32_t m_deleted = 0;
};

} // namespace coreplayer
