#pragma once

// The native instance of Dictionary: a plain script object whose dynamic
// properties live in a hash table of its own, out of line, so that object
// keys kept by identity and ordinary names share one table.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {

class DictionaryObject final : public VmObject {
public:
    DictionaryObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate) {}

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Marks the hash-table object held at the dynamic-table position of the
    // object's Traits; objects whose Traits keep their table in line hold
    // no such word.
    static void traceTable(const VmObject* object, TVgc::GC* gc);
};

} // namespace razuvez
