#pragma once

// What a memory report asks of each object: the memory it owns beside its own
// collector block, one call per block.

#include <cstddef>

namespace razuvez {

class AtomHashTable;
class VmObject;

class MemoryVisitor {
public:
    virtual ~MemoryVisitor() = default;
    // The object's table of dynamic properties.
    virtual void dependentTable(const VmObject* owner, const AtomHashTable* table) = 0;
    // A buffer of a subclass (bitmap data, byte arrays).
    virtual void ownedBuffer(const VmObject* owner, const void* data, size_t size) = 0;
};

} // namespace razuvez
