/*
 * An interval timer that borrows its device: detach clears the pointer, after which neither fire
 * nor the destructor calls the device.
 */
#include "platform/ios/devices/CTTimerMgr.h"

#include "platform/ios/devices/CTGameInputDevice.h"

namespace vyr {

CTTimerMgr::CTTimerMgr(coreplayer::CorePlayer& player, CTGameInputDevice& device, double intervalMs)
    : IntervalTimer(player, intervalMs, true, nullptr), m_device(&device)
{
}

CTTimerMgr::~CTTimerMgr()
{
    if (m_device)
        m_device->sampleTimerGone(this);
}

void CTTimerMgr::fire()
{
    if (m_device && m_device->isEnabled())
        m_device->recordSample();
}

void CTTimerMgr::detach()
{
    // Cleared first, so the later deletion skips sampleTimerGone.
    m_device = nullptr;
    setDone();
}

} // namespace vyr
