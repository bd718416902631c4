#include "player/net/security/LocalSecurityEnforcement.h"

namespace coreplayer {

void LocalSecurityEnforcement::set(bool enforced)
{
    m_wasSet = true;
    if (!m_frozen)
        m_enforced = enforced;
}

void LocalSecurityEnforcement::freeze()
{
    m_wasSet = true;
    m_frozen = true;
}

} // namespace coreplayer
