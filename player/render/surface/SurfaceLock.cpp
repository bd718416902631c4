/*
 * Holds one lock for the whole process, constructed on the first call.
 */
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {

TVgc::SpinLock& sharedSurfaceLock()
{
    static TVgc::SpinLock lock;
    return lock;
}

} // namespace coreplayer
