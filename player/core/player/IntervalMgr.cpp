/*
 * Owns the script timers and fires those that are due, in the order of their ids. dispatchFrame
 * walks them and then purges the finished ones; dispatchFast walks only when fast timers are
 * counted, and passes over those slower than the movie's frame. Clearing a timer just marks it
 * done, because callbacks run in the middle of a walk. The generation number tells timers made
 * since its last step from older ones.
 */
#include "player/core/player/IntervalMgr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/IntervalTimer.h"
#include "player/core/vm/ScriptTimeoutGuard.h"

namespace coreplayer {

namespace {

// Above this version a timer made during a dispatch waits for the next one;
// at or below it a zero interval fires at once.
constexpr int32_t kLastVersionFiringNewTimers = 12;

} // namespace

IntervalMgr::~IntervalMgr()
{
    for (const Slot& slot : m_timers)
        delete slot.timer;
}

int32_t IntervalMgr::add(IntervalTimer* timer)
{
    // The timer belongs to the manager even when no id is left, so it is deleted here and 0
    // reports the refusal.
    if (m_nextId > std::numeric_limits<int32_t>::max()) {
        delete timer;
        return 0;
    }
    const auto id = static_cast<int32_t>(m_nextId++);
    timer->setAdded(id, m_generation);
    // Ids grow and slots are appended, so the list stays sorted by id, as the binary search in
    // findSlot requires.
    m_timers.push_back(Slot{id, timer, timer->baseTime() + timer->interval()});
    if (timer->done())
        m_purgeNeeded = true;
    const double frameInterval = m_player.frameTimer().movieFrameInterval;
    if (timer->isFastAt(frameInterval)) {
        ++m_fastCount;
        // The count was made for another frame interval; 0 marks it stale, so dispatchFast counts
        // again when it sees a nonzero interval.
        if (m_countedInterval != frameInterval)
            m_countedInterval = 0;
    }
    return id;
}

IntervalMgr::Slot* IntervalMgr::findSlot(int32_t id)
{
    const auto at = std::lower_bound(m_timers.begin(), m_timers.end(), id,
                                     [](const Slot& slot, int32_t key) { return slot.id < key; });
    // Points into the vector, so it holds only until a timer is added or purged.
    return at != m_timers.end() && at->id == id ? &*at : nullptr;
}

IntervalTimer* IntervalMgr::find(int32_t id) const
{
    Slot* slot = const_cast<IntervalMgr*>(this)->findSlot(id);
    return slot ? slot->timer : nullptr;
}

// Refreshes the cached due time by which walk passes timers over; if it lagged behind an earlier
// base or shorter interval, a due timer would be skipped. The id is checked because m_walkIndex
// may be stale after a purge.
void IntervalMgr::noteSchedule(const IntervalTimer& timer)
{
    // Mostly the timer the walk stands on.
    Slot* slot = m_walkIndex < m_timers.size() && m_timers[m_walkIndex].id == timer.id() ? &m_timers[m_walkIndex]
                                                                                      : findSlot(timer.id());
    if (slot)
        slot->plainNextTime = timer.baseTime() + timer.interval();
}

void IntervalMgr::clear(int32_t id)
{
    if (IntervalTimer* timer = find(id))
        timer->setDone();
}

bool IntervalMgr::beginDispatch()
{
    // Turns away a dispatch started from within a callback, so walks never nest.
    if (m_busy)
        return false;
    m_busy = true;
    m_player.life().quitSuppressed = true;
    return true;
}

void IntervalMgr::endDispatch(bool wasDispatching)
{
    m_dispatching = wasDispatching;
    // Cleared before the quit check, which takes up a quit held back while callbacks ran.
    m_busy = false;
    m_player.life().quitSuppressed = false;
    m_player.checkQuitRequested();
}

void IntervalMgr::dispatchFrame()
{
    if (!beginDispatch())
        return;
    // Raised before the walk, so timers waiting since earlier may fire while those a callback adds
    // carry the current number and are held back.
    ++m_generation;
    const bool wasDispatching = m_dispatching;
    m_dispatching = true;
    walk(Mode::Frame);
    m_dispatching = wasDispatching;
    // Must follow the walk: erasing slots during it would shift the indices and free a timer still
    // in use.
    purge();
    endDispatch(wasDispatching);
}

void IntervalMgr::dispatchFast()
{
    if (!beginDispatch())
        return;
    const bool wasDispatching = m_dispatching;
    m_dispatching = true;
    const double frameInterval = m_player.frameTimer().movieFrameInterval;
    if (m_countedInterval != frameInterval)
        recountFastTimers(frameInterval);
    if (m_fastCount != 0) {
        walk(Mode::BetweenFrames);
        // Raised after the walk here: a timer added at generation 6 is held back by a fast walk at
        // 6, then may fire once the number is 7.
        ++m_generation;
    }
    endDispatch(wasDispatching);
}

void IntervalMgr::walk(Mode mode)
{
    std::optional<ScriptTimeoutGuard> timeLimit;
    if (m_player.vmCore())
        timeLimit.emplace(m_player.vmCore());
    // Most timers are not due. Without the fast-timer limit a timer's next
    // time is its base plus its interval, which passes it over cheaply; the
    // clock is read again only after a firing.
    const bool plainDueTest = !m_player.fastTimerLimit();
    // now < floor(t) for a whole number now is t >= now + 1.
    double notDueFrom = m_player.getTimer() + 1.0;
    // By index: a callback may add timers, which join this walk at its end.
    for (size_t i = 0; i < m_timers.size(); ++i) {
        // At time 1000 the limit is 1001: a timer set for 1000.7 goes on to dispatchOne, one set
        // for 1001 is passed over.
        if (plainDueTest && m_timers[i].plainNextTime >= notDueFrom)
            continue;
        m_walkIndex = i;
        // Passes the timer itself, not its slot, since a callback that adds timers can move the
        // slots.
        if (dispatchOne(*m_timers[i].timer, mode))
            notDueFrom = m_player.getTimer() + 1.0;
    }
}

bool IntervalMgr::dispatchOne(IntervalTimer& timer, Mode mode)
{
    if (timer.done())
        return false;
    if (mode == Mode::BetweenFrames && timer.effectiveInterval() > m_player.frameTimer().movieFrameInterval)
        return false;
    timer.beforeDispatch();
    // Asked again because beforeDispatch may have ended the timer.
    if (timer.done())
        return false;
    const int32_t now = m_player.getTimer();
    if (now < std::floor(timer.nextFireTime()))
        return false;
    if (addedThisGeneration(timer))
        return false;
    // Scheduled before firing, so whatever the callback does to its own timer comes last.
    timer.schedule();
    timer.fire();
    return true;
}

bool IntervalMgr::addedThisGeneration(const IntervalTimer& timer) const
{
    if (timer.creationGeneration() != m_generation)
        return false;
    // At version 12 a new timer with interval 0 may fire in this walk, but one with interval 5
    // still waits.
    return m_player.currentSwfVersion() > kLastVersionFiringNewTimers || timer.interval() != 0;
}

void IntervalMgr::recountFastTimers(double frameInterval)
{
    m_fastCount = 0;
    for (const Slot& slot : m_timers) {
        if (!slot.timer->done() && slot.timer->isFastAt(frameInterval))
            ++m_fastCount;
    }
    m_countedInterval = frameInterval;
}

void IntervalMgr::purge()
{
    if (!m_purgeNeeded)
        return;
    // Reset first, so that a request raised while timers are destroyed is kept for the next purge.
    m_purgeNeeded = false;
    const double frameInterval = m_player.frameTimer().movieFrameInterval;
    std::erase_if(m_timers, [&](const Slot& slot) {
        IntervalTimer* timer = slot.timer;
        if (!timer->done())
            return false;
        if (timer->isFastAt(frameInterval)) {
            m_fastCount = std::max(0, m_fastCount - 1);
            if (m_countedInterval != frameInterval)
                m_countedInterval = 0;
        }
        destroy(timer);
        return true;
    });
}

void IntervalMgr::destroy(IntervalTimer* timer)
{
    // Comes before the delete so that the player is not left with a deferred entry for a freed
    // timer.
    m_player.cancelDeferredTimer(timer);
    delete timer;
}

void IntervalMgr::removeMovieTimers(const PlayerMovie* movie)
{
    for (const Slot& slot : m_timers) {
        if (slot.timer->ownerMovie() != movie)
            continue;
        slot.timer->cancel();
        slot.timer->setDone();
    }
    // During a dispatch the walk may stand on one of these timers, so they stay marked until a
    // later purge.
    if (!m_dispatching)
        purge();
}

void IntervalMgr::removeAll()
{
    for (const Slot& slot : m_timers)
        slot.timer->setDone();
    if (!m_dispatching)
        purge();
}

} // namespace coreplayer
