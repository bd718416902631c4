/*
 * Ties a resource to its device: construction takes an id and registers, destruction returns any
 * charge and unregisters, and a null device skips both.
 */
#include "player/gpu/device3d/DeviceResource.h"

#include "player/gpu/device3d/Context3DDevice.h"

namespace coreplayer {

DeviceResource::DeviceResource(Context3DDevice* device) : m_device(device)
{
    if (m_device) {
        m_id = m_device->nextId();
        m_device->registerResource(this);
    }
}

DeviceResource::~DeviceResource()
{
    // Null after detach, when there is no device left to give the charge back to.
    if (!m_device)
        return;
    if (m_chargedKind != device3d::kKindNone)
        m_device->releaseResourceBudget(m_chargedKind, m_chargedBytes);
    m_device->unregisterResource(this);
}

void DeviceResource::release()
{
    if (--m_refCount != 0)
        return;
    if (m_device && m_framebufferUses != 0)
        m_device->deferDeletion(this);
    else
        delete this;
}

void DeviceResource::restamp()
{
    m_id = m_device ? m_device->nextId() : 0;
}

} // namespace coreplayer
