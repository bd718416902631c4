#pragma once

#include <cstddef>

#include "vm/core/AtomHashTable.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

// An AtomHashTable in a collector object of its own, with the operations
// that the weak variants change.
class HeapHashtable : public TVgc::GCTraceableObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Finalize;

    HeapHashtable(TVgc::GC* gc, uint32_t entries);
    ~HeapHashtable() override;

    static HeapHashtable* create(TVgc::GC* gc, uint32_t entries = 2);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    virtual int32_t next(int32_t ordinal);
    virtual void add(Atom key, Atom value);
    virtual Atom get(Atom key);
    virtual Atom remove(Atom key);
    virtual bool contains(Atom key) const;
    virtual bool weakKeys() const { return false; }
    virtual bool weakValues() const { return false; }
    // Bytes held: the wrapper and the atom array.
    virtual size_t size() const;

    AtomHashTable& table() { return m_table; }
    const AtomHashTable& table() const { return m_table; }

protected:
    AtomHashTable m_table;
};

} // namespace razuvez
