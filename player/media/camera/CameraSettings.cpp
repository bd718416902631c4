/*
 * Clamps new values before storing them, so that code reading the settings need not check their
 * ranges again.
 */
#include "player/media/camera/CameraSettings.h"

#include <algorithm>

namespace coreplayer {

void CameraSettings::setQuality(int32_t newBandwidth, int32_t newQuality)
{
    newQuality = std::clamp(newQuality, 0, 100);
    // Quality is clamped first, so (0, -20) is ignored just like (0, 0), while (-5, 80) stores
    // bandwidth 0 and quality 80.
    if (newQuality == 0 && newBandwidth <= 0)
        return;
    bandwidth = std::max(newBandwidth, 0);
    quality = newQuality;
}

void CameraSettings::setMotionLevel(int32_t level, int32_t timeout)
{
    motionLevel = std::clamp(level, 0, 100);
    motionTimeout = timeout == -1 ? 2000 : std::max(timeout, 0);
}

void CameraSettings::setKeyFrameInterval(int32_t interval)
{
    keyFrameInterval = std::clamp(interval, 1, 300);
}

} // namespace coreplayer
