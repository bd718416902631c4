#include "player/core/legacy/LegacyPlayerState.h"

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {
constexpr int32_t kOverlongWalkWarning = 3;
}

void LegacyPlayerState::stopOverlongWalk()
{
    if (m_debuggerHook)
        m_debuggerHook->warning(kOverlongWalkWarning);
    m_stopRequested = true;
}

LegacyPlayerState& CorePlayer::legacy()
{
    if (!m_legacy) {
        m_legacy = std::make_unique<LegacyPlayerState>();
        m_legacy->setGlobalLookup(LegacyGlobalObject::current);
    }
    return *m_legacy;
}

} // namespace coreplayer
