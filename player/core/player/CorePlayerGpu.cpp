#include "player/core/player/CorePlayer.h"

namespace coreplayer {

void CorePlayer::reportGpuFailure()
{
    if (m_gpu.failed)
        return;
    m_gpu.failed = true;
    gpuFailureFallback();
}

} // namespace coreplayer
