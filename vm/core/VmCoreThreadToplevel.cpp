// The stack check of the pattern engine, which calls back without knowing
// which core or script code it serves.

#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/platform/ThreadLocalSlot.h"

namespace razuvez {

namespace {

TVgc::ThreadLocalSlot g_threadToplevel;

} // namespace

void VmCore::setThreadToplevel(Toplevel* toplevel) { g_threadToplevel.set(toplevel); }

Toplevel* VmCore::threadToplevel() { return static_cast<Toplevel*>(g_threadToplevel.get()); }

void VmCore::checkStackForCurrentThread()
{
    if (Toplevel* toplevel = threadToplevel())
        toplevel->core()->checkStack(toplevel);
}

} // namespace razuvez
