/*
 * Keeps a stub's owner table reachable for the garbage collector.
 */
#include "vm/exec/InterfaceStub.h"

namespace razuvez {

bool InterfaceStub::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_owner);
    return false;
}

} // namespace razuvez
