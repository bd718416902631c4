#include "player/core/player/CorePlayer.h"

namespace coreplayer {

void CorePlayer::reportGpuFailure()
{
    if (m_gpuFailed)
        return;
    m_gpuFailed = true;
    gpuFailureFallback();
}

} // namespace coreplayer
