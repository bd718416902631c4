/*
 * Enters the section on construction; the destructor ends the registered hold, then unlocks. The
 * section must outlive this object.
 */
#include "player/core/util/ScopedLock.h"

#include "vm/gc/PlatformCriticalSection.h"

namespace coreplayer {

ScopedLock::ScopedLock(TVgc::PlatformCriticalSection& section) : m_section(section)
{
    TVgc::enterCriticalSection(m_section);
}

ScopedLock::~ScopedLock()
{
    TVgc::leaveCriticalSection(m_section);
    m_section.unlock();
}

} // namespace coreplayer
