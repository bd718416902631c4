#include "vm/builtins/vector/ObjectVectorObject.h"

#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

ObjectVectorObject::ObjectVectorObject(DispatchTable* dispatchTable, VmObject* delegate)
    : VectorBaseObject(dispatchTable, delegate)
    , m_storage(gc(), 0)
{
}

ObjectVectorObject::~ObjectVectorObject()
{
    // Inside a sweep the values may be dead and must not be touched; the
    // block and its counts die with this vector.
    if (!gc()->isSweeping())
        m_storage.~AtomList();
}

bool ObjectVectorObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VectorBaseObject::gcTrace(gc, cursor);
    m_storage.gcTrace(gc);
    return false;
}

size_t ObjectVectorObject::approximateSize()
{
    return VmObject::approximateSize() + size_t(m_storage.capacity()) * sizeof(Atom);
}

Atom ObjectVectorObject::getByIndex(uint32_t index) { return getAt(index); }

void ObjectVectorObject::setByIndex(uint32_t index, Atom value) { setAt(index, convert(value)); }

bool ObjectVectorObject::hasByIndex(uint32_t index) { return index < m_storage.length(); }

Atom ObjectVectorObject::convert(Atom value)
{
    auto* vectorClass = static_cast<ObjectVectorClass*>(this->vectorClass());
    if (!vectorClass)
        return value == undefinedAtom ? nullObjectAtom : value;
    return coerceToType(toplevel(), value, vectorClass->elementType());
}

uint32_t ObjectVectorObject::getLength() { return m_storage.length(); }

void ObjectVectorObject::setLength(uint32_t length)
{
    checkLengthChangeAllowed();
    checkLengthLimit(length);
    const uint32_t old = m_storage.length();
    if (m_storage.capacity() < length)
        m_storage.setCapacity(length);
    m_storage.setLength(length);
    for (uint32_t i = old; i < length; ++i)
        m_storage.set(i, nullObjectAtom);
}

void ObjectVectorObject::openSlots(uint32_t index, uint32_t count)
{
    checkLengthLimit(uint64_t(m_storage.length()) + count);
    m_storage.insert(index, nullObjectAtom, count);
}

void ObjectVectorObject::removeSlots(uint32_t index, uint32_t count) { m_storage.splice(index, 0, count, nullptr); }

void ObjectVectorObject::reverseElements() { m_storage.reverse(); }

void ObjectVectorObject::spliceStorage(uint32_t index, uint32_t insertCount, uint32_t deleteCount,
                                       VectorBaseObject* source, uint32_t offset)
{
    checkLengthLimit(uint64_t(m_storage.length()) + insertCount);
    m_storage.splice(index, insertCount, deleteCount, static_cast<ObjectVectorObject*>(source)->m_storage, offset);
}

Atom ObjectVectorObject::getAt(uint32_t index)
{
    const uint32_t length = m_storage.length();
    if (index >= length)
        throwIndexOutOfRange(index, length);
    return m_storage.get(index);
}

void ObjectVectorObject::setAt(uint32_t index, Atom value)
{
    checkStoreIndex(index, m_storage.length());
    m_storage.set(index, value);
}

} // namespace razuvez
