#include "vm/builtins/vector/NumericVectorObject.h"

#include <type_traits>

#include "vm/core/VmCore.h"

namespace razuvez {

template <class T>
NumericVectorObject<T>::NumericVectorObject(DispatchTable* dispatchTable, VmObject* delegate)
    : VectorBaseObject(dispatchTable, delegate)
    , m_storage(gc(), 0)
{
}

template <class T>
NumericVectorObject<T>::~NumericVectorObject()
{
    m_storage.destroy();
}

template <class T>
size_t NumericVectorObject<T>::approximateSize()
{
    return VmObject::approximateSize() + m_storage.byteSize();
}

template <class T>
T NumericVectorObject<T>::convert(Atom value)
{
    if constexpr (std::is_same_v<T, double>)
        return core()->convertToNumber(value);
    else
        return T(core()->convertToUint32(value));
}

template <class T>
Atom NumericVectorObject<T>::box(T value)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return VmCore::atomFromInt32(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return VmCore::atomFromUint32(value);
    else
        return core()->atomFromDouble(value);
}

template <class T>
Atom NumericVectorObject<T>::getByIndex(uint32_t index)
{
    return box(getAtUint(this, index));
}

template <class T>
void NumericVectorObject<T>::setByIndex(uint32_t index, Atom value)
{
    setAt(this, index, convert(value));
}

template <class T>
bool NumericVectorObject<T>::hasByIndex(uint32_t index)
{
    return index < m_storage.length();
}

template <class T>
uint32_t NumericVectorObject<T>::getLength()
{
    return m_storage.length();
}

template <class T>
void NumericVectorObject<T>::setLength(uint32_t length)
{
    checkLengthChangeAllowed();
    checkLengthLimit(length);
    if (m_storage.capacity() < length)
        m_storage.setCapacity(length);
    m_storage.setLength(length);
}

template <class T>
void NumericVectorObject<T>::openSlots(uint32_t index, uint32_t count)
{
    checkLengthLimit(uint64_t(m_storage.length()) + count);
    m_storage.insert(index, T(0), count);
}

template <class T>
void NumericVectorObject<T>::removeSlots(uint32_t index, uint32_t count)
{
    m_storage.splice(index, 0, count, nullptr);
}

template <class T>
void NumericVectorObject<T>::reverseElements()
{
    m_storage.reverse();
}

template <class T>
void NumericVectorObject<T>::spliceStorage(uint32_t index, uint32_t insertCount, uint32_t deleteCount,
                                           VectorBaseObject* source, uint32_t offset)
{
    checkLengthLimit(uint64_t(m_storage.length()) + insertCount);
    m_storage.splice(index, insertCount, deleteCount, static_cast<NumericVectorObject*>(source)->m_storage, offset);
}

template <class T>
T NumericVectorObject<T>::getAtInt(NumericVectorObject* vector, int32_t index)
{
    const uint32_t length = vector->m_storage.length();
    if (uint32_t(index) >= length)
        vector->throwIndexOutOfRange(vector->core()->stringFromInt(index), length);
    return vector->m_storage.get(uint32_t(index));
}

template <class T>
T NumericVectorObject<T>::getAtUint(NumericVectorObject* vector, uint32_t index)
{
    const uint32_t length = vector->m_storage.length();
    if (index >= length)
        vector->throwIndexOutOfRange(index, length);
    return vector->m_storage.get(index);
}

template <class T>
void NumericVectorObject<T>::setAt(NumericVectorObject* vector, uint32_t index, T value)
{
    vector->checkStoreIndex(index, vector->m_storage.length());
    vector->m_storage.set(index, value);
}

template class NumericVectorObject<int32_t>;
template class NumericVectorObject<uint32_t>;
template class NumericVectorObject<double>;

} // namespace razuvez
