/*
 * Drives one player from run-loop timers, each tick entering the player through its entry guard.
 * The loop hands the glue back as an untyped pointer, which the static callbacks turn into
 * doPlay() or doNetwork(). A timer id of 0 means not running, so stopping twice is harmless.
 */
#include "platform/ios/player/CTPlayerTimerGlue.h"

#include "platform/ios/media/CTSoundOutput.h"
#include "platform/ios/player/CTPlayer.h"
#include "player/core/player/PlayerEntryGuard.h"

namespace vyr {

CTPlayerTimerGlue::CTPlayerTimerGlue(CTPlayer& player, host::RunLoop& loop) : m_player(player), m_loop(loop) {}

CTPlayerTimerGlue::~CTPlayerTimerGlue()
{
    // The loop holds a bare pointer to this object, so both timers must be gone before it is.
    stopPlayTimer();
    stopNetworkTimer();
}

bool CTPlayerTimerGlue::startNetworkTimer()
{
    stopNetworkTimer();
    m_networkTimer = m_loop.addTimer(kNetworkIntervalMs, &CTPlayerTimerGlue::onNetworkTimer, this);
    return true;
}

void CTPlayerTimerGlue::stopNetworkTimer()
{
    if (m_networkTimer != 0)
        m_loop.removeTimer(m_networkTimer);
    m_networkTimer = 0;
}

bool CTPlayerTimerGlue::startPlayTimer(int32_t milliseconds)
{
    stopPlayTimer();
    m_playTimer = m_loop.addTimer(static_cast<uint32_t>(milliseconds), &CTPlayerTimerGlue::onPlayTimer, this);
    return true;
}

void CTPlayerTimerGlue::stopPlayTimer()
{
    if (m_playTimer != 0)
        m_loop.removeTimer(m_playTimer);
    m_playTimer = 0;
}

void CTPlayerTimerGlue::killTimers()
{
    // Set before the timers are removed, and not cleared again: a timer started later would fire,
    // but its ticks return at once.
    m_didKillTimers = true;
    stopNetworkTimer();
    stopPlayTimer();
}

void CTPlayerTimerGlue::onPlayTimer(void* self)
{
    static_cast<CTPlayerTimerGlue*>(self)->doPlay();
}

void CTPlayerTimerGlue::onNetworkTimer(void* self)
{
    static_cast<CTPlayerTimerGlue*>(self)->doNetwork();
}

void CTPlayerTimerGlue::doPlay()
{
    if (m_didKillTimers)
        return;
    auto body = [this] { runTick(); };
    coreplayer::PlayerEntryGuard::run(m_player, body);
}

void CTPlayerTimerGlue::runTick()
{
    // Taken before the tick's work, so the intervals run from start to start and include that
    // work.
    const int32_t stamp = m_player.getTimer();
    // A tick that did not run to its end may have destroyed the player.
    if (!m_player.doPlay(true))
        return;
    m_player.sendDidLoadOnce();
    m_player.deliverStreamData();
    if (CTSoundOutput* output = CTSoundOutput::processOutput())
        output->pump();
    // A stamp of 0 stands for no earlier tick. Stamps 100, 117 and 133 add 17 and 16: a sum of 33
    // over 2 invocations.
    if (m_lastDoPlayTimerStamp != 0) {
        m_doPlayIntervalSum += static_cast<double>(stamp - m_lastDoPlayTimerStamp);
        ++m_doPlayInvocations;
    }
    m_lastDoPlayTimerStamp = stamp;
}

void CTPlayerTimerGlue::doNetwork()
{
    // A call made after the timer was stopped delivers nothing.
    if (m_networkTimer == 0 || m_didKillTimers)
        return;
    auto body = [this] { m_player.deliverStreamData(); };
    coreplayer::PlayerEntryGuard::run(m_player, body);
}

} // namespace vyr
