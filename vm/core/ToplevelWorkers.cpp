/*
 * Reports concurrency as supported exactly when the core has an isolate.
 */
#include "vm/core/Toplevel.h"

#include "vm/core/VmCore.h"

namespace razuvez {

bool Toplevel::isConcurrencySupported() const { return m_core->isolate() != nullptr; }

} // namespace razuvez
