/*
 * Computes the item's time from an anchor, a pair of item time and device clock reading, plus the
 * rate times the clock time since. A change of rate, item state or position sets a new anchor, and
 * m_running describes the stretch that began there. The timer's tick first advances the item,
 * whose changes re-anchor the player, and then checks for the end.
 */
#include "host/avplayer/AvPlayer.h"

#include <algorithm>

#include "host/avplayer/AvPlayerItem.h"
#include "host/foundation/NotificationCenter.h"
#include "host/mach/MachClock.h"
#include "host/runloop/RunLoop.h"

namespace host {

std::shared_ptr<AvPlayer> AvPlayer::withPlayerItem(std::shared_ptr<AvPlayerItem> item)
{
    // An item serves one player at a time; its m_player is set only after the timer exists, so a
    // failed start leaves the item free.
    if (!item || item->m_player)
        return nullptr;
    std::shared_ptr<AvPlayer> player(new AvPlayer(std::move(item)));
    player->m_timer = RunLoop::main().addTimer(kTickMs, onTick, player.get());
    if (!player->m_timer)
        return nullptr;
    player->m_item->m_player = player.get();
    player->anchor();
    return player;
}

AvPlayer::~AvPlayer()
{
    if (m_timer)
        RunLoop::main().removeTimer(m_timer);
    if (m_item && m_item->m_player == this)
        m_item->m_player = nullptr;
}

double AvPlayer::hostSecondsNow()
{
    const MachClock& clock = MachClock::current();
    const MachTimebase base = clock.timebase();
    return double(clock.absoluteTime()) * base.numer / base.denom / 1e9;
}

bool AvPlayer::running() const
{
    return m_rate > 0 && m_item->status() == AvPlayerItem::Status::ReadyToPlay && !m_item->playbackBufferEmpty();
}

double AvPlayer::itemSecondsAtHostTime(double hostSeconds) const
{
    double seconds = m_anchorSeconds + (m_running ? m_rate * (hostSeconds - m_anchorHostSeconds) : 0);
    const MediaTime duration = m_item->duration();
    if (duration.valid())
        seconds = std::min(seconds, duration.seconds());
    return std::max(seconds, 0.0);
}

double AvPlayer::currentSeconds() const { return itemSecondsAtHostTime(hostSecondsNow()); }

void AvPlayer::anchor()
{
    // currentSeconds still reads the old anchor and m_running, so it must come before they are
    // replaced.
    m_anchorSeconds = currentSeconds();
    m_anchorHostSeconds = hostSecondsNow();
    m_running = running();
}

void AvPlayer::setRate(float rate)
{
    // The time so far is banked at the old rate: playing at 1 for 4 seconds from 0 and then
    // pausing gives 4, where changing m_rate first would give 0.
    anchor();
    m_rate = rate;
    anchor();
}

void AvPlayer::seekToTime(const MediaTime& time)
{
    m_anchorSeconds = std::max(time.seconds(), 0.0);
    const MediaTime duration = m_item->duration();
    if (duration.valid())
        m_anchorSeconds = std::min(m_anchorSeconds, duration.seconds());
    m_anchorHostSeconds = hostSecondsNow();
    m_endTold = false;
    // The new anchor must be in place by now, because emptyBuffer on a ready item calls back into
    // anchor().
    m_item->emptyBuffer();
    m_running = running();
}

bool AvPlayer::reachEnd()
{
    const MediaTime duration = m_item->duration();
    if (m_endTold || !m_running || !duration.valid() || currentSeconds() < duration.seconds())
        return false;
    setRate(0);
    m_endTold = true;
    return true;
}

void AvPlayer::onTick(void* self)
{
    // Whoever hears of the tick may let the player go.
    const std::shared_ptr<AvPlayer> player = static_cast<AvPlayer*>(self)->shared_from_this();
    const std::shared_ptr<AvPlayerItem> item = player->m_item;
    item->advance();
    if (player->reachEnd())
        NotificationCenter::current().post(AvPlayerItem::kDidPlayToEndTimeNotification, item.get());
}

} // namespace host
