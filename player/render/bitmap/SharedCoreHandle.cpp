#include "player/render/bitmap/SharedCoreHandle.h"

#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

SharedCoreHandle* SharedCoreHandle::acquire(SBitmapCore& core)
{
    if (!core.m_sharedHandle)
        core.m_sharedHandle = new SharedCoreHandle(core);
    ++core.m_sharedHandle->m_count;
    return core.m_sharedHandle;
}

void SharedCoreHandle::release(bool keepCore)
{
    const int32_t was = m_count--;
    SBitmapCore* core = m_core;
    // Down to the core's own hold: a retired character's pixels are no
    // longer shown by anyone.
    if (was == 2 && core && core->m_releaseWhenShared)
        core->releaseBits();
    if (was == 1) {
        if (core)
            core->m_sharedHandle = nullptr;
        delete this;
        if (core && !keepCore)
            delete core;
        return;
    }
    if (keepCore && core) {
        core->m_sharedHandle = nullptr;
        m_core = nullptr;
    }
}

} // namespace coreplayer
