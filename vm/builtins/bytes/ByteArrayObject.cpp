#include "vm/builtins/bytes/ByteArrayObject.h"

#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {
constexpr int32_t kErrOutOfMemory = 1000;
}

ByteArrayObject::ByteArrayObject(DispatchTable* dispatchTable, VmObject* delegate)
    : VmObject(dispatchTable, delegate)
    , m_array(toplevel(), this)
{
}

bool ByteArrayObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    m_array.gcTrace(gc);
    return false;
}

bool ByteArrayObject::indexOf(Atom name, uint32_t& index)
{
    if (isIntAtom(name)) {
        const int64_t value = atomInt(name);
        if (value < 0 || value > int64_t(UINT32_MAX))
            return false;
        index = uint32_t(value);
        return true;
    }
    return isStringAtom(name) && atomString(name)->parseArrayIndex(index);
}

bool ByteArrayObject::indexOf(const Multiname* name, uint32_t& index)
{
    return name->name() && !name->isAttribute() && !name->isRuntime() && name->containsAnyPublicNamespace()
        && name->name()->parseArrayIndex(index);
}

Atom ByteArrayObject::getByIndex(uint32_t index)
{
    if (index >= m_array.length())
        return undefinedAtom;
    return intAtom(m_array.buffer()->data()[index]);
}

void ByteArrayObject::setByIndex(uint32_t index, Atom value)
{
    const uint8_t byte = uint8_t(core()->convertToUint32(value));
    if (index >= m_array.length()) {
        // The last index cannot grow the array: its length would pass 32 bits.
        if (index == UINT32_MAX)
            toplevel()->throwMemoryError(kErrOutOfMemory);
        m_array.setLength(index + 1);
    }
    m_array.dataPointer()[index] = byte;
}

bool ByteArrayObject::hasByIndex(uint32_t index) { return index < m_array.length(); }

Atom ByteArrayObject::getByAtom(Atom name)
{
    uint32_t index;
    return indexOf(name, index) ? getByIndex(index) : VmObject::getByAtom(name);
}

void ByteArrayObject::setByAtom(Atom name, Atom value)
{
    uint32_t index;
    if (indexOf(name, index))
        return setByIndex(index, value);
    VmObject::setByAtom(name, value);
}

bool ByteArrayObject::hasByAtom(Atom name)
{
    uint32_t index;
    return indexOf(name, index) ? hasByIndex(index) : VmObject::hasByAtom(name);
}

Atom ByteArrayObject::getByName(const Multiname* name)
{
    uint32_t index;
    return indexOf(name, index) ? getByIndex(index) : VmObject::getByName(name);
}

void ByteArrayObject::setByName(const Multiname* name, Atom value)
{
    uint32_t index;
    if (indexOf(name, index))
        return setByIndex(index, value);
    VmObject::setByName(name, value);
}

bool ByteArrayObject::hasByName(const Multiname* name)
{
    uint32_t index;
    return indexOf(name, index) ? hasByIndex(index) : VmObject::hasByName(name);
}

size_t ByteArrayObject::approximateSize() { return VmObject::approximateSize() + m_array.ownedCapacity(); }

} // namespace razuvez
