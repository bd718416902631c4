#include "player/core/player/CorePlayer.h"

namespace coreplayer {

// The first report sets the failure flag and takes the fallback; later
// ones change nothing.
void CorePlayer::reportGpuFailure()
{
    if (m_gpu.failed)
        return;
    m_gpu.failed = true;
    gpuFailureFallback();
}

} // namespace coreplayer
