#pragma once

// The process's one list of asynchronous tasks, shared by every player and
// its background threads; every walk and every id runs under its lock. A
// thread that holds this lock may take a player's message lock (a post),
// never the other way round.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "vm/gc/TMutex.h"

namespace coreplayer {

class ArrayList;
class CorePlayer;
class NetworkASyncMessageImpl;
class PlayerAsyncTask;

class PlayerAsyncTaskList {
public:
    static constexpr int32_t kStopBudgetMs = 60000;
    static constexpr int32_t kStopPollMs = 20;

    PlayerAsyncTaskList() = default;
    // Waits until no thread that may post remains, then deletes every task
    // left.
    ~PlayerAsyncTaskList();
    PlayerAsyncTaskList(const PlayerAsyncTaskList&) = delete;
    PlayerAsyncTaskList& operator=(const PlayerAsyncTaskList&) = delete;

    // The live task with the id; null when none or when it is cancelled.
    PlayerAsyncTask* find(uint64_t id);
    PlayerAsyncTask* findCancelled(uint64_t id);
    bool hasTaskOf(const CorePlayer* player);
    // Posts only while a live task with the id exists; false leaves the
    // message with the caller.
    bool postIfAlive(NetworkASyncMessageImpl* message, CorePlayer* player, uint64_t id);

    // Deletes finished tasks; with a player, keeps the finished tasks that
    // another player owns.
    void purge(const CorePlayer* player);
    void cancelAll();
    // Teardown: cancels the player's tasks, drains its messages and waits
    // (on the player's clock) for threads still inside a task.
    void stopPlayer(CorePlayer* player);

    // Closes the streams of the player's clients that may not stay open.
    void releaseClientStreams(const CorePlayer* player);
    // Stops the tasks bound to the platform object at the address: those
    // whose client's stream owns it, and with matchPlatformObject those whose
    // platformObject is it. Their streams are closed, or without a stream
    // their native objects stopped, after the list's lock is released.
    void abortForObject(uint64_t address, bool matchPlatformObject);

    int32_t count();
    TVgc::TMutex& lock() { return m_lock; }

    // A transfer whose thread can post after its player and stream went
    // holds the list until nothing of it runs any more.
    void holdForPoster();
    void releaseForPoster();

private:
    friend class PlayerAsyncTask;
    friend class PlayerAsyncTaskIterator;

    void link(PlayerAsyncTask* task);
    uint64_t nextId();
    PlayerAsyncTask* first(uint64_t id, bool cancelled);
    bool boundTo(PlayerAsyncTask* task, uint64_t address, bool matchPlatformObject);
    static void stopBoundTask(PlayerAsyncTask* task);
    static void abortClientOfStoppingOwner(PlayerAsyncTask* task);
    bool notifyGoneTasks(CorePlayer* player);
    void cancelWithoutWaiting(CorePlayer* player);
    void cancelAndWait(CorePlayer* player);
    // One pass of the wait: cancels and detaches the player's tasks and
    // collects those a thread still works inside.
    void detachWorkingTasks(CorePlayer* player, ArrayList& working);
    void askToStop(ArrayList& working, int32_t remainingMs);

    TVgc::TMutex m_lock;
    std::mutex m_posterLock;
    std::condition_variable m_postersGone;
    int32_t m_posters = 0;
    PlayerAsyncTask* m_head = nullptr;
    int32_t m_counter = 0;
};

} // namespace coreplayer
