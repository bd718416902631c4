#include "player/core/player/CorePlayer.h"

#include "player/core/player/BackgroundWorkManager.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/util/ScopedLock.h"
#include "vm/gc/FixedMalloc.h"

namespace coreplayer {

void CorePlayer::postNetworkMessage(NetworkASyncMessageImpl* message)
{
    // Once queued the message is the player thread's, which may deliver and
    // delete it before this thread looks at it again.
    const uint64_t taskId = message->taskId;
    bool wasEmpty;
    {
        ScopedLock hold(m_messageLock);
        wasEmpty = m_messages->head == nullptr;
        m_messages->append(message);
    }
    // The first message of an empty queue wakes the main thread; later ones
    // ride on that wake-up.
    if (wasEmpty && m_globals->asyncTasks().find(taskId))
        requestAsyncService();
}

void CorePlayer::serviceAsyncWhenIdle(int32_t budgetMs)
{
    if (m_life.doPlayDepth < 1)
        serviceAsync(budgetMs);
}

void CorePlayer::serviceAsync(int32_t budgetMs)
{
    // One deferred-free scope for the whole drain: each delivery's guard then
    // nests in it instead of setting up and flushing a scope of its own.
    int scopeMark = 0;
    TVgc::FixedMalloc::beginDeferredFrees(&scopeMark, nullptr);
    drainMessages(budgetMs);
    TVgc::FixedMalloc::endDeferredFrees(&scopeMark);
}

void CorePlayer::drainMessages(int32_t budgetMs)
{
    PlayerAsyncTaskList& tasks = m_globals->asyncTasks();
    const int32_t start = getTimer();
    int32_t elapsed = 0;
    bool firstPass = true;
    for (;;) {
        NetworkASyncMessageImpl* message;
        bool overBudget = false;
        {
            ScopedLock hold(m_messageLock);
            // A drain further up the stack owns the queue.
            if (firstPass && m_messages->draining)
                return;
            m_messages->draining = true;
            message = m_messages->head;
            if (!message) {
                m_messages->draining = false;
                return;
            }
            if (elapsed > budgetMs) {
                m_messages->draining = false;
                overBudget = true;
            } else {
                m_messages->head = message->next;
                if (!m_messages->head)
                    m_messages->tail = nullptr;
                firstPass = false;
            }
        }
        // The task list's lock comes before the message lock (a background
        // post holds the first while it appends), so the list is asked only
        // once the queue is let go.
        if (overBudget) {
            if (tasks.hasTaskOf(this))
                requestAsyncService();
            return;
        }
        if (PlayerAsyncTask* task = tasks.find(message->taskId)) {
            if (isTeardownPending()) {
                message->discard();
                teardownAfterAbort();
                return;
            }
            auto deliver = [message, task] { message->deliver(*task); };
            if (!PlayerEntryGuard::runEntered(*this, deliver)) {
                message->discard();
                return;
            }
        }
        message->discard();
        elapsed = getTimer() - start;
    }
}

// Teardown: keeps the messages of other players' live tasks, discards the rest.
void CorePlayer::drainNetworkMessages()
{
    NetworkASyncMessageImpl* chain;
    {
        ScopedLock hold(m_messageLock);
        m_messages->draining = true;
        chain = m_messages->head;
        m_messages->head = nullptr;
        m_messages->tail = nullptr;
    }
    PlayerAsyncTaskList& tasks = m_globals->asyncTasks();
    while (NetworkASyncMessageImpl* message = chain) {
        chain = message->next;
        PlayerAsyncTask* task = tasks.find(message->taskId);
        if (task && task->owner() && task->owner() != this && !task->isFinished()) {
            ScopedLock hold(m_messageLock);
            m_messages->append(message);
        } else {
            message->discard();
        }
    }
    ScopedLock hold(m_messageLock);
    m_messages->draining = false;
}

void CorePlayer::submitBackgroundJob(BackgroundJob* job)
{
    if (!m_sharedWorkManager) {
        // Work of a manager that cannot start never runs: it is disposed with
        // the manager.
        auto* manager = new BackgroundWorkManager(this);
        m_sharedWorkManager = manager;
        if (!manager->start())
            manager->cancel();
        manager->submit(job);
        return;
    }
    m_sharedWorkManager->submit(job);
}

void CorePlayer::forgetSharedWorkManager(BackgroundWorkManager* manager)
{
    if (m_sharedWorkManager == manager)
        m_sharedWorkManager = nullptr;
}

// The platform wakes its main thread for another service pass; without a
// platform the owner of the player drains it.
void CorePlayer::requestAsyncService() {}

} // namespace coreplayer
