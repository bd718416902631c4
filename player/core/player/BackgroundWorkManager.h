#pragma once

// A background thread that runs jobs one at a time in submission order and
// hands each finished job back to the player's thread, where its completion
// runs. A player's shared manager (CorePlayer::submitBackgroundJob) serves
// File's asynchronous operations and bitmap jobs; an asynchronous SQL
// connection owns a private manager of a subclass of its own. A manager
// that has had nothing to do for ten seconds, with no completion still on
// its way to the player, shuts itself down; the next submission to the
// player makes a new one.
//
// Life: the manager is a task of its owner; started, its thread keeps it
// from counting as finished. Shut down (idle, at player teardown, or by its
// owner), the thread leaves its loop; the task list deletes the manager once
// it is finished and cancelled. Jobs submitted after the shutdown never run
// and are disposed with the manager.

#include <cstdint>

#include "host/thread/TSafeThread.h"
#include "player/core/player/BackgroundJob.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class PlatformGlobals;
class PlayerAsyncTaskList;

class BackgroundWorkManager : public PlayerAsyncTask {
public:
    static constexpr int32_t kThreadTag = 98;
    static constexpr uint32_t kIdleTimeoutMs = 10000;
    // The longest real wait before the worker reads the clock again, so that
    // a clock moved by other means than time (a test's) is seen.
    static constexpr uint32_t kClockSliceMs = 250;
    static constexpr uint32_t kStopWaitMs = 500000;

    explicit BackgroundWorkManager(CorePlayer* owner);
    ~BackgroundWorkManager() override;

    // Starts the thread; false when it could not be made (the manager then
    // counts as finished and its jobs never run).
    bool start();
    // The manager takes the job.
    void submit(BackgroundJob* job);
    bool isQueueEmpty();
    void wake();
    // Lets the player forget it when it is the player's shared manager,
    // cancels the running job, cancels and disposes the waiting ones and
    // tells the thread to leave its loop.
    void shutdown();
    // Until the thread has ended.
    void waitForThread();

    void onPlayerGone() override { shutdown(); }
    // Teardown waits for the thread, in real time, up to what is left of its budget.
    void waitForStop(int32_t remainingMs, int32_t limitMs) override;
    void onCancel() override;

    // What the notices do on the player's thread.
    void jobDone(BackgroundJob* job);
    void idleNoticed();

protected:
    // On the worker, without the lock, each time it finds the queue empty
    // before it waits; it may post.
    virtual void beforeWait() {}
    // The manager has had nothing to do: cancel, then shut down.
    virtual void idleTimedOut();
    // On the worker as it leaves its loop.
    virtual void threadExiting() {}

    uint32_t idleTimeoutMs() const { return m_idleTimeoutMs; }
    // To the player's thread; dropped when the manager was cancelled.
    void post(class NetworkASyncMessageImpl* notice);

private:
    static void threadMain(host::TSafeThread& thread, void* self);
    void run();
    // The next job, waited for; null when the worker must leave.
    BackgroundJob* nextJob();
    BackgroundJob* takeFirstJob();
    // Under the lock: true when the whole idle time passed without a wake.
    bool waitForJob();
    bool stopping() const;
    // Under the lock: the queue is empty and no stop was asked for.
    bool mayWait();
    void forgetByOwner();
    void setRunning(bool on);
    void disposeQueued();

    PlatformGlobals* const m_globals;
    PlayerAsyncTaskList& m_tasks;
    uint32_t m_idleTimeoutMs = kIdleTimeoutMs;
    TVgc::TMutexWithCondition m_lock;
    BackgroundJob* m_queueHead = nullptr;
    BackgroundJob* m_queueTail = nullptr;
    BackgroundJob* m_currentJob = nullptr;
    bool m_stopRequested = false;
    bool m_idleTimedOut = false;
    int32_t m_pendingCompletions = 0;
    // Counts the wakes, so that a waiter tells a wake from the end of a slice.
    uint64_t m_wakes = 0;
    // Last, so that it goes first: its destructor waits for the thread,
    // which uses everything above until it ends.
    host::TSafeThread m_thread{kThreadTag};
};

} // namespace coreplayer
