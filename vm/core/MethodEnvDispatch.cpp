/*
 * Leaves the choice of a value's dispatch table to the toplevel.
 */
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"

namespace razuvez {

DispatchTable* MethodEnv::toDispatchTable(Atom value) const { return toplevel()->toDispatchTable(value); }

} // namespace razuvez
