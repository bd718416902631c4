/*
 * Installs one object as both clock and sleeper, so that sleeps move the time being read, and
 * uninstalls both together.
 */
#include "host/runloop/VirtualClock.h"

namespace host {

void VirtualClock::install()
{
    MachClock::install(this);
    Sleeper::install(this);
    m_installed = true;
}

void VirtualClock::uninstall()
{
    if (!m_installed)
        return;
    MachClock::install(nullptr);
    Sleeper::install(nullptr);
    m_installed = false;
}

} // namespace host
