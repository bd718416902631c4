#pragma once

// The vectors whose elements are machine numbers (int, uint, Number), kept
// unboxed in a data list the collector does not scan. The typed reads and
// writes are what compiled code calls: one bounds check, no boxing.

#include <cstddef>
#include <cstdint>

#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/gc/DataList.h"

namespace razuvez {

template <class T>
class NumericVectorObject : public VectorBaseObject {
public:
    NumericVectorObject(DispatchTable* dispatchTable, VmObject* delegate);
    ~NumericVectorObject() override;

    size_t approximateSize() override;
    // Reads answer int, uint or Number atoms; RangeError 1125 past the length.
    Atom getByIndex(uint32_t index) override;
    // The value is converted first (ToInt32, ToUint32 or ToNumber, which may
    // run script code), then stored by the rule of setAt.
    void setByIndex(uint32_t index, Atom value) override;
    bool hasByIndex(uint32_t index) override;

    uint32_t getLength() override;
    // Grows to exactly the length; new elements are 0 and the room never shrinks.
    void setLength(uint32_t length) override;
    uint32_t capacity() const { return m_storage.capacity(); }
    void openSlots(uint32_t index, uint32_t count) override;
    void removeSlots(uint32_t index, uint32_t count) override;
    void reverseElements() override;
    void spliceStorage(uint32_t index, uint32_t insertCount, uint32_t deleteCount, VectorBaseObject* source,
                       uint32_t offset) override;

    // The index is checked as unsigned and reported signed.
    static T getAtInt(NumericVectorObject* vector, int32_t index);
    static T getAtUint(NumericVectorObject* vector, uint32_t index);
    // An index equal to the length appends unless the vector is fixed;
    // anything further raises RangeError 1125.
    static void setAt(NumericVectorObject* vector, uint32_t index, T value);

private:
    T convert(Atom value);
    Atom box(T value);

    TVgc::DataList<T> m_storage;
};

extern template class NumericVectorObject<int32_t>;
extern template class NumericVectorObject<uint32_t>;
extern template class NumericVectorObject<double>;

} // namespace razuvez
