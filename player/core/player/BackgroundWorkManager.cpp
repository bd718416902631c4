#include "player/core/player/BackgroundWorkManager.h"

#include "host/mach/MachClock.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {

namespace {

// Carries one finished job to the player's thread; the job is disposed with
// the notice, delivered or not.
class BackgroundJobDoneNotice final : public NetworkASyncMessageImpl {
public:
    explicit BackgroundJobDoneNotice(BackgroundJob* job) : m_job(job) {}
    ~BackgroundJobDoneNotice() override { m_job->dispose(); }
    void deliver(PlayerAsyncTask& task) override { static_cast<BackgroundWorkManager&>(task).jobDone(m_job); }

private:
    BackgroundJob* m_job;
};

class BackgroundIdleNotice final : public NetworkASyncMessageImpl {
public:
    void deliver(PlayerAsyncTask& task) override { static_cast<BackgroundWorkManager&>(task).idleNoticed(); }
};

} // namespace

BackgroundWorkManager::BackgroundWorkManager(CorePlayer* owner)
    : PlayerAsyncTask(owner->globals()->asyncTasks(), owner), m_globals(owner->globals()), m_tasks(m_globals->asyncTasks())
{
}

BackgroundWorkManager::~BackgroundWorkManager()
{
    // The task list deletes the manager only once its thread has left it.
    m_thread.stopAndWait(kStopWaitMs);
    ScopedLock hold(m_lock);
    disposeQueued();
}

void BackgroundWorkManager::setRunning(bool on)
{
    // The task list reads the mark under its lock from the player's thread.
    ScopedLock hold(m_tasks.lock());
    setRegistered(!on);
}

bool BackgroundWorkManager::start()
{
    setRunning(true);
    CorePlayer* player = owner();
    ThreadList* threads = player ? &player->registries().threadList : nullptr;
    if (m_thread.start(&BackgroundWorkManager::threadMain, this, 0, nullptr, threads))
        return true;
    setRunning(false);
    return false;
}

void BackgroundWorkManager::threadMain(host::TSafeThread&, void* self)
{
    auto* manager = static_cast<BackgroundWorkManager*>(self);
    manager->run();
    // The last touch: a finished and cancelled manager may be deleted at once.
    manager->setRunning(false);
}

void BackgroundWorkManager::submit(BackgroundJob* job)
{
    ScopedLock hold(m_lock);
    job->next = nullptr;
    const bool wasEmpty = !m_queueHead;
    if (m_queueTail)
        m_queueTail->next = job;
    else
        m_queueHead = job;
    m_queueTail = job;
    if (wasEmpty) {
        ++m_wakes;
        m_lock.notifyAll();
    }
}

bool BackgroundWorkManager::isQueueEmpty()
{
    ScopedLock hold(m_lock);
    return !m_queueHead;
}

void BackgroundWorkManager::wake()
{
    ScopedLock hold(m_lock);
    ++m_wakes;
    m_lock.notifyAll();
}

void BackgroundWorkManager::forgetByOwner()
{
    if (CorePlayer* player = owner())
        player->forgetSharedWorkManager(this);
}

void BackgroundWorkManager::shutdown()
{
    forgetByOwner();
    ScopedLock hold(m_lock);
    if (m_currentJob)
        m_currentJob->cancel();
    while (BackgroundJob* job = m_queueHead) {
        m_queueHead = job->next;
        job->cancel();
        job->dispose();
    }
    m_queueTail = nullptr;
    m_stopRequested = true;
    ++m_wakes;
    m_lock.notifyAll();
}

// A cancelled manager delivers nothing more: the player must not hand it
// new work either.
void BackgroundWorkManager::onCancel() { forgetByOwner(); }

void BackgroundWorkManager::waitForThread()
{
    while (m_thread.isRunning())
        m_thread.stopAndWait(kStopWaitMs);
}

void BackgroundWorkManager::waitForStop(int32_t remainingMs, int32_t)
{
    if (remainingMs > 0)
        m_thread.stopAndWait(uint32_t(remainingMs));
}

void BackgroundWorkManager::idleTimedOut()
{
    cancel();
    shutdown();
}

bool BackgroundWorkManager::stopping() const { return m_stopRequested || m_thread.isStopRequested(); }

void BackgroundWorkManager::run()
{
    // The owner is read on the player's thread only: teardown clears it.
    BackgroundJobContext context(m_globals);
    while (BackgroundJob* job = nextJob()) {
        job->run(context);
        {
            ScopedLock hold(m_lock);
            m_currentJob = nullptr;
            ++m_pendingCompletions;
        }
        post(new BackgroundJobDoneNotice(job));
    }
    threadExiting();
}

BackgroundJob* BackgroundWorkManager::nextJob()
{
    for (;;) {
        {
            ScopedLock hold(m_lock);
            if (!mayWait())
                return m_queueHead ? takeFirstJob() : nullptr;
        }
        // Outside the lock: what it does may post, and posting takes the
        // task list's lock, which the player's thread takes first.
        beforeWait();
        bool idle;
        {
            ScopedLock hold(m_lock);
            if (!mayWait())
                return m_queueHead ? takeFirstJob() : nullptr;
            m_idleTimedOut = waitForJob();
            // A completion still on its way keeps the manager from idling:
            // its delivery may bring more work.
            idle = m_idleTimedOut && !m_queueHead && !stopping() && m_pendingCompletions == 0;
        }
        if (idle)
            post(new BackgroundIdleNotice());
    }
}

bool BackgroundWorkManager::mayWait()
{
    if (m_queueHead)
        return false;
    if (stopping()) {
        m_idleTimedOut = false;
        return false;
    }
    return true;
}

BackgroundJob* BackgroundWorkManager::takeFirstJob()
{
    BackgroundJob* job = m_queueHead;
    m_queueHead = job->next;
    if (!m_queueHead)
        m_queueTail = nullptr;
    job->next = nullptr;
    m_idleTimedOut = false;
    m_currentJob = job;
    return job;
}

bool BackgroundWorkManager::waitForJob()
{
    const uint64_t wakes = m_wakes;
    const uint64_t deadline = host::MachClock::nowMs() + m_idleTimeoutMs;
    for (;;) {
        const uint64_t now = host::MachClock::nowMs();
        if (now >= deadline)
            return true;
        const uint64_t left = deadline - now;
        m_lock.waitFor(uint32_t(left < kClockSliceMs ? left : kClockSliceMs));
        if (m_wakes != wakes || m_queueHead || stopping())
            return false;
    }
}

void BackgroundWorkManager::post(NetworkASyncMessageImpl* notice)
{
    // Through the list, under its lock, so that a manager cancelled meanwhile
    // drops the notice here. Never under the manager's lock: the player's
    // thread takes the list's lock first (teardown's shutdown).
    if (!m_tasks.postIfAlive(notice, nullptr, id()))
        notice->discard();
}

void BackgroundWorkManager::jobDone(BackgroundJob* job)
{
    {
        ScopedLock hold(m_lock);
        --m_pendingCompletions;
    }
    job->completed(owner());
}

void BackgroundWorkManager::idleNoticed()
{
    {
        ScopedLock hold(m_lock);
        if (!m_idleTimedOut || m_queueHead)
            return;
    }
    idleTimedOut();
}

void BackgroundWorkManager::disposeQueued()
{
    while (BackgroundJob* job = m_queueHead) {
        m_queueHead = job->next;
        job->dispose();
    }
    m_queueTail = nullptr;
}

} // namespace coreplayer
