/*
 * Holds one switch that set() can change until freeze() pins it and reset() reopens it.
 */
#include "player/net/security/LocalSecurityEnforcement.h"

namespace coreplayer {

void LocalSecurityEnforcement::set(bool enforced)
{
    m_wasSet.store(true, std::memory_order_release);
    if (!frozen())
        m_enforced.store(enforced, std::memory_order_release);
}

void LocalSecurityEnforcement::freeze()
{
    // Freezing counts as setting, so wasSet() is true afterwards even if set() was never called.
    m_wasSet.store(true, std::memory_order_release);
    m_frozen.store(true, std::memory_order_release);
}

void LocalSecurityEnforcement::reset()
{
    m_enforced.store(true, std::memory_order_release);
    m_wasSet.store(false, std::memory_order_release);
    m_frozen.store(false, std::memory_order_release);
}

} // namespace coreplayer
