#pragma once

// The player side of work that finishes on another thread. Its process-wide
// id stamps the messages of that work, so a result that arrives after the
// task was cancelled is dropped instead of reaching a destroyed consumer.

#include <cstdint>

namespace coreplayer {

class AsyncTaskClient;
class BufferedConnection;
class CorePlayer;
class NativeTaskObject;
class NetworkASyncMessageImpl;
class PlayerAsyncTaskList;
class URLStream;

class PlayerAsyncTask {
public:
    static constexpr uint64_t kNoPlatformObject = uint64_t(1) << 63;

    // Takes the next id of the list and links the task at its head.
    PlayerAsyncTask(PlayerAsyncTaskList& list, CorePlayer* owner);
    virtual ~PlayerAsyncTask() = default;
    PlayerAsyncTask(const PlayerAsyncTask&) = delete;
    PlayerAsyncTask& operator=(const PlayerAsyncTask&) = delete;

    virtual bool isFinished() const { return m_registered && m_cancelled; }
    virtual void onCancel() {}
    // The script-side client with its stream; null when the task has none.
    virtual AsyncTaskClient* client() { return nullptr; }
    virtual NativeTaskObject* nativeObject() { return nullptr; }
    // The URL stream the task is; null for other work.
    virtual URLStream* urlStream() { return nullptr; }
    // The socket connection the task is, which the network timer serves.
    virtual BufferedConnection* socketConnection() { return nullptr; }
    virtual void onPlayerGone() {}
    // Teardown gives a thread still inside the task the rest of its budget.
    virtual void waitForStop(int32_t remainingMs, int32_t limitMs) {}

    // Under the list's lock, which the threads that post for the task read
    // the flag under.
    void cancel();
    // Closes the client, when the task has one.
    void closeClient();
    // A cancelled task discards the message; else it goes to player, or to
    // the owner when player is null.
    void post(NetworkASyncMessageImpl* message, CorePlayer* player = nullptr);

    uint64_t id() const { return m_id; }
    bool registered() const { return m_registered; }
    bool cancelled() const { return m_cancelled; }
    CorePlayer* owner() const { return m_owner; }
    bool hasOwner() const { return m_hasOwner; }
    uint64_t platformObject() const { return m_platformObject; }
    void setPlatformObject(uint64_t address) { m_platformObject = address | kNoPlatformObject; }

protected:
    // A subclass whose work left the list's care says so; teardown then
    // tells it the player is gone and waits for it.
    void setRegistered(bool on) { m_registered = on; }

private:
    friend class PlayerAsyncTaskIterator;
    friend class PlayerAsyncTaskList;

    PlayerAsyncTaskList* m_list;
    bool m_registered = true;
    bool m_cancelled = false;
    uint64_t m_id = 0;
    PlayerAsyncTask* m_next = nullptr;
    CorePlayer* m_owner;
    bool m_hasOwner;
    uint64_t m_platformObject = kNoPlatformObject;
    // Teardown waits, with the list let go, for the thread inside the task:
    // purges leave the task alone meanwhile.
    int32_t m_stopWaits = 0;
};

} // namespace coreplayer
