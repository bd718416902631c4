/*
 * Keeps the linked list of tasks, looks them up by id, hands messages to live ones and takes a
 * player's tasks down. Cancelling only marks a task; purge deletes it later, once it is finished
 * and no teardown waits on it. Several methods call others that take the list's lock again on the
 * same thread, so that lock has to be re-entrant. Poster holds are counted under a separate mutex,
 * and the destructor waits for them.
 */
#include "player/core/player/PlayerAsyncTaskList.h"

#include "host/runloop/Sleeper.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/util/ArrayList.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {

PlayerAsyncTaskList::~PlayerAsyncTaskList()
{
    {
        // A poster may still reach for the list, so the count must fall to zero before the first
        // task is deleted.
        std::unique_lock<std::mutex> hold(m_posterLock);
        m_postersGone.wait(hold, [this] { return m_posters == 0; });
    }
    while (PlayerAsyncTask* task = m_head) {
        m_head = task->m_next;
        delete task;
    }
}

void PlayerAsyncTaskList::holdForPoster()
{
    const std::lock_guard<std::mutex> hold(m_posterLock);
    ++m_posters;
}

void PlayerAsyncTaskList::releaseForPoster()
{
    const std::lock_guard<std::mutex> hold(m_posterLock);
    // Notifying with the mutex held keeps the destructor from getting past its wait, and
    // destroying the condition variable, during the call.
    if (--m_posters == 0)
        m_postersGone.notify_all();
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
        // The search ends at the id, whatever the flag: find gives null for a cancelled task,
        // findCancelled for a live one.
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
    // Held across lookup and post, so that no purge can delete the task in between.
    ScopedLock hold(m_lock);
    PlayerAsyncTask* task = find(id);
    if (!task)
        return false;
    // From here the message is used up, even if post discards it for want of both a player and an
    // owner.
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
    // link points at the pointer that leads to the current task, so the head is unlinked in the
    // same way as a later task.
    PlayerAsyncTask** link = &m_head;
    while (PlayerAsyncTask* task = *link) {
        // A finished task without an owner goes in any player's purge, and a null player spares no
        // owner's tasks.
        const bool ownedElsewhere = task->m_owner && player && task->m_owner != player;
        if (task->isFinished() && !ownedElsewhere && task->m_stopWaits == 0) {
            *link = task->m_next;
            delete task;
        } else {
            abortClientOfStoppingOwner(task);
            link = &task->m_next;
        }
    }
}

void PlayerAsyncTaskList::abortClientOfStoppingOwner(PlayerAsyncTask* task)
{
    CorePlayer* owner = task->m_owner;
    if (!owner || !(owner->life().tearingDown || owner->life().aborting))
        return;
    AsyncTaskClient* client = task->client();
    if (client && client->stream())
        client->abort(0);
}

void PlayerAsyncTaskList::releaseClientStreams(const CorePlayer* player)
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        AsyncTaskClient* client = task->m_owner == player ? task->client() : nullptr;
        ClientStream* stream = client ? client->stream() : nullptr;
        if (stream && !stream->mayStayOpen())
            stream->close();
    }
}

bool PlayerAsyncTaskList::boundTo(PlayerAsyncTask* task, uint64_t address, bool matchPlatformObject)
{
    AsyncTaskClient* client = task->client();
    ClientStream* stream = client ? client->stream() : nullptr;
    if (stream && stream->ownsPlatformObject(address))
        return true;
    // Stored addresses carry the top bit, so it is set before comparing: 0x1000 is compared as
    // 0x8000000000001000.
    return matchPlatformObject && task->m_platformObject == (address | PlayerAsyncTask::kNoPlatformObject);
}

void PlayerAsyncTaskList::stopBoundTask(PlayerAsyncTask* task)
{
    AsyncTaskClient* client = task->client();
    // The native object is stopped only when there is no stream; otherwise closing the stream is
    // all that is done.
    if (ClientStream* stream = client ? client->stream() : nullptr)
        stream->close();
    else if (NativeTaskObject* native = task->nativeObject())
        native->stop();
}

// Closing a stream may run the feature's own code, which must not find the
// list locked.
void PlayerAsyncTaskList::abortForObject(uint64_t address, bool matchPlatformObject)
{
    ArrayList bound;
    {
        ScopedLock hold(m_lock);
        for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
            if (boundTo(task, address, matchPlatformObject))
                bound.add(task);
        }
    }
    for (int32_t i = 0; i < bound.count(); ++i)
        stopBoundTask(static_cast<PlayerAsyncTask*>(bound.get(i)));
}

void PlayerAsyncTaskList::cancelAll()
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next)
        task->cancel();
}

// The result tells stopPlayer whether it must wait: true when a task of the player has left the
// list's care.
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
        if (task->m_owner == player && !task->m_cancelled) {
            task->closeClient();
            task->cancel();
        }
    }
}

void PlayerAsyncTaskList::detachWorkingTasks(CorePlayer* player, ArrayList& working)
{
    ScopedLock hold(m_lock);
    for (PlayerAsyncTask* task = m_head; task; task = task->m_next) {
        if (task->m_owner != player)
            continue;
        if (!task->m_cancelled) {
            task->closeClient();
            task->cancel();
            // Without an owner the next pass skips this task, so it is waited for once. One
            // cancelled earlier keeps its owner and is collected again while it stays
            // unregistered.
            task->m_owner = nullptr;
        }
        if (!task->m_registered) {
            ++task->m_stopWaits;
            working.add(task);
        }
    }
}

// The thread inside a task may need the list to finish (a last post goes
// through it): it is waited for with the list let go, the task kept from
// purges meanwhile.
void PlayerAsyncTaskList::askToStop(ArrayList& working, int32_t remainingMs)
{
    for (int32_t i = 0; i < working.count(); ++i)
        static_cast<PlayerAsyncTask*>(working.get(i))->waitForStop(remainingMs, kStopBudgetMs);
    // The counts go down only after all the waits have returned; until then purge leaves these
    // tasks in place.
    ScopedLock hold(m_lock);
    for (int32_t i = 0; i < working.count(); ++i)
        --static_cast<PlayerAsyncTask*>(working.get(i))->m_stopWaits;
}

void PlayerAsyncTaskList::cancelAndWait(CorePlayer* player)
{
    // The passes share one deadline: begun at 5000 it is 65000, so at 6200 the next pass gets
    // 58800 ms.
    const int32_t deadline = player->getTimer() + kStopBudgetMs;
    int32_t remaining = kStopBudgetMs;
    while (remaining > 0) {
        ArrayList working;
        detachWorkingTasks(player, working);
        if (working.count() == 0)
            return;
        askToStop(working, remaining);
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
    // Cancelled tasks are deleted here; one still unregistered after the budget is not finished by
    // the default test and stays listed.
    purge(player);
}

} // namespace coreplayer
