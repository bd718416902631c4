#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"

namespace coreplayer {

void CorePlayer::doPlay(bool pacing)
{
    auto body = [this, pacing] { runTick(pacing); };
    PlayerEntryGuard::run(*this, body);
}

void CorePlayer::runTick(bool pacing)
{
    ++m_doPlayDepth;
    if (beginFrameTick() && networkIdle(pacing))
        advanceFrame();
    --m_doPlayDepth;
}

bool CorePlayer::beginFrameTick()
{
    if (m_paused)
        return false;
    serviceAsync(FrameClock::asyncBudgetMs(m_movieFrameInterval));
    return m_movieRunning;
}

bool CorePlayer::networkIdle(bool pacing)
{
    m_frameClock.beginTick(getTimer(), m_paused);
    return !pacing || m_frameClock.frameDue();
}

void CorePlayer::advanceFrame()
{
    m_frameClock.scheduleNextFrame(m_movieFrameInterval);
    m_frameClock.countFrames();
}

} // namespace coreplayer
