#include "vm/builtins/bytes/ByteArrayObject.h"

namespace razuvez {

ByteArrayObject::ByteArrayObject(DispatchTable* dispatchTable, VmObject* delegate)
    : VmObject(dispatchTable, delegate)
    , m_array(toplevel())
{
}

bool ByteArrayObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    m_array.gcTrace(gc);
    return false;
}

size_t ByteArrayObject::approximateSize() { return VmObject::approximateSize() + m_array.ownedCapacity(); }

} // namespace razuvez
