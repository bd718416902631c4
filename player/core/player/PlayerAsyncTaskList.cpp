#include "player/core/player/PlayerAsyncTaskList.h"

#include "platform/host/runloop/Sleeper.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {

PlayerAsyncTaskList::~PlayerAsyncTaskList()
{
    while (PlayerAsyncTask* task = m_head) {
        m_head = task->m_next;
        delete task;
    }
}

uint64_t PlayerAsyncTaskList::nextId()
{
    ScopedLock hold(m_lock);
    ++m_counter;
    // The counter is 32 bits wide; widened without sign, ids never repeat.
    return static_cast<uint32_t>(m_counter);
}

void PlayerAsyncTaskList::link(PlayerAsyncTask* task)
{
    ScopedLock hold(m_lock);
    task->m_next = m_head;
    m_head = task;
}

PlayerAsyncTask* PlayerAsyncTaskList::first(uint64_t id, bool cancelled)
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        if (task->m_id == id)
            return task->m_cancelled == cancelled ? task : nullptr;
    }
    return nullptr;
}

PlayerAsyncTask* PlayerAsyncTaskList::find(uint64_t id)
{
    return first(id, false);
}

PlayerAsyncTask* PlayerAsyncTaskList::findCancelled(uint64_t id)
{
    return first(id, true);
}

bool PlayerAsyncTaskList::hasTaskOf(const CorePlayer* player)
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        if (task->m_owner == player)
            return true;
    }
    return false;
}

bool PlayerAsyncTaskList::postIfAlive(NetworkASyncMessageImpl* message, CorePlayer* player, uint64_t id)
{
    ScopedLock hold(m_lock);
    PlayerAsyncTask* task = find(id);
    if (!task)
        return false;
    task->post(message, player);
    return true;
}

int32_t PlayerAsyncTaskList::count()
{
    ScopedLock hold(m_lock);
    int32_t n = 0;
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next)
        ++n;
    return n;
}

void PlayerAsyncTaskList::purge(const CorePlayer* player)
{
    ScopedLock hold(m_lock);
    PlayerAsyncTask** link = &m_head;
    while (PlayerAsyncTask* task = *link) {
        const bool ownedElsewhere = task->m_owner && player && task->m_owner != player;
        if (task->isFinished() && !ownedElsewhere) {
            *link = task->m_next;
            delete task;
        } else {
            link = &task->m_next;
        }
    }
}

void PlayerAsyncTaskList::cancelAll()
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next)
        task->cancel();
}

bool PlayerAsyncTaskList::notifyGoneTasks(CorePlayer* player)
{
    ScopedLock hold(m_lock);
    bool any = false;
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        if (task->m_owner == player && !task->m_registered) {
            task->onPlayerGone();
            any = true;
        }
    }
    return any;
}

void PlayerAsyncTaskList::cancelWithoutWaiting(CorePlayer* player)
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        if (task->m_owner == player && !task->m_cancelled)
            task->cancel();
    }
}

bool PlayerAsyncTaskList::detachAndAskToStop(CorePlayer* player, int32_t remainingMs)
{
    ScopedLock hold(m_lock);
    bool working = false;
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        if (task->m_owner != player)
            continue;
        if (!task->m_cancelled) {
            task->cancel();
            task->m_owner = nullptr;
        }
        if (!task->m_registered) {
            task->waitForStop(remainingMs, kStopBudgetMs);
            working = true;
        }
    }
    return working;
}

void PlayerAsyncTaskList::cancelAndWait(CorePlayer* player)
{
    const int32_t deadline = player->getTimer() + kStopBudgetMs;
    int32_t remaining = kStopBudgetMs;
    while (remaining > 0) {
        if (!detachAndAskToStop(player, remaining))
            return;
        host::Sleeper::current().sleepMs(kStopPollMs);
        remaining = deadline - player->getTimer();
    }
}

void PlayerAsyncTaskList::stopPlayer(CorePlayer* player)
{
    const bool mustWait = notifyGoneTasks(player);
    if (player)
        player->drainNetworkMessages();
    if (mustWait)
        cancelAndWait(player);
    else
        cancelWithoutWaiting(player);
    purge(player);
}

} // namespace coreplayer
