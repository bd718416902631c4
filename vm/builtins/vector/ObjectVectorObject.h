#pragma once

// The native instance of Vector.<*> and of every Vector.<C> for a class C:
// script values in an atom list that the collector traces through the
// vector. Values reach setAt already converted to the element type; the
// by-index store converts them.

#include <cstddef>
#include <cstdint>

#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/core/AtomList.h"

namespace razuvez {

class ObjectVectorObject final : public VectorBaseObject {
public:
    ObjectVectorObject(DispatchTable* dispatchTable, VmObject* delegate);
    ~ObjectVectorObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    size_t approximateSize() override;

    Atom getByIndex(uint32_t index) override;
    // The value converted, then stored by the rule of setAt.
    void setByIndex(uint32_t index, Atom value) override;
    bool hasByIndex(uint32_t index) override;

    uint32_t getLength() override;
    // New elements are null; elements cut off release their values.
    void setLength(uint32_t length) override;
    uint32_t capacity() const { return m_storage.capacity(); }
    void openSlots(uint32_t index, uint32_t count) override;
    void removeSlots(uint32_t index, uint32_t count) override;
    void reverseElements() override;
    void spliceStorage(uint32_t index, uint32_t insertCount, uint32_t deleteCount, VectorBaseObject* source,
                       uint32_t offset) override;
    // The value as a value of the element type (undefined as null), which
    // may raise TypeError 1034.
    Atom convert(Atom value);

    // RangeError 1125 past the length.
    Atom getAt(uint32_t index);
    // An index equal to the length appends unless the vector is fixed;
    // anything further raises RangeError 1125.
    void setAt(uint32_t index, Atom value);

private:
    // A union member, so that the destructor can leave the list alone inside
    // a collector sweep, where the values it holds may be dead.
    union {
        AtomList m_storage;
    };
};

} // namespace razuvez
