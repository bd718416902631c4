/*
 * Turns a frame's similarity into an activity level, compares that with the motion level, and
 * keeps an on/off state that ends after a quiet period.
 */
#include "player/media/camera/CameraActivity.h"

namespace coreplayer {

int32_t activityLevelFor(int32_t similarity)
{
    // Similarity 97 gives 300 and level 5; 40 or less, and -1, give 100.
    const int32_t changed = (100 - similarity) * 100;
    if (changed > 6059)
        return 100;
    return changed < 0 ? 0 : changed / 60;
}

std::optional<bool> activityStateFor(int32_t activityLevel, int32_t motionLevel)
{
    if (motionLevel == 100)
        return std::nullopt;
    return activityLevel >= motionLevel;
}

bool CameraActivity::deliver(bool detected, int64_t nowMs, int32_t motionTimeout)
{
    if (detected) {
        const bool changed = !m_on;
        m_on = true;
        m_lastActivityTime = nowMs;
        return changed;
    }
    // Elapsed time equal to the timeout already switches off.
    if (!m_on || nowMs - m_lastActivityTime < motionTimeout)
        return false;
    m_on = false;
    return true;
}

bool CameraActivity::deactivate(int64_t nowMs, int32_t motionTimeout)
{
    m_lastActivityTime = 0;
    return deliver(false, nowMs, motionTimeout);
}

} // namespace coreplayer
