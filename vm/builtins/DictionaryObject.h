#pragma once

// The native instance of Dictionary: a script object whose dynamic
// properties live in a hash table of its own, out of line, where object keys
// are kept by identity beside the ordinary names; with weak keys, the table
// holds its object keys without keeping them alive.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {

class HeapHashtable;

class DictionaryObject final : public VmObject {
public:
    DictionaryObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate) {}

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A fresh table, weak-keyed or not, in place of any earlier one.
    void init(bool weakKeys);
    // Made on first use as an ordinary table.
    HeapHashtable* table();

    Atom getByAtom(Atom name) override;
    void setByAtom(Atom name, Atom value) override;
    bool deleteByAtom(Atom name) override;
    bool hasByAtom(Atom name) override;

    // An object key is the object itself; a weak key whose object has died
    // reads as undefined.
    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;

    // Marks the hash-table object held at the dynamic-table position of the
    // object's Traits; objects whose Traits keep their table in line hold
    // no such word.
    static void traceTable(const VmObject* object, TVgc::GC* gc);

private:
    HeapHashtable** tableField() const;
};

} // namespace razuvez
