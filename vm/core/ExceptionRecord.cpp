/*
 * Makes the record of a raised value in collector memory, which is why both the value and the
 * later stack trace are stored through write barriers.
 */
#include "vm/core/ExceptionRecord.h"

#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

ExceptionRecord* ExceptionRecord::create(VmCore* core, Atom value)
{
    return new (core->gc(), kAllocFlags) ExceptionRecord(core, value);
}

ExceptionRecord::ExceptionRecord(VmCore* core, Atom value)
{
    storeAtomWithBarrier(core->gc(), this, &m_value, value);
}

void ExceptionRecord::setStackTrace(StackTrace* trace)
{
    TVgc::GC::writeBarrier(collector(), this, &m_stackTrace, trace);
}

} // namespace razuvez
