/*
 * Connects the VM's isolates to players: it makes them, carries messages from other threads to the
 * player that runs one, and announces state changes to listening players. Messages travel through
 * task ids in the globals' task list and not through player pointers, so a post to a player that
 * has gone fails instead of reaching freed memory. m_listenersLock guards the globals pointer and
 * the listener list. The three function pointers are shared by all isolates and are filled in by
 * the API through the setters.
 */
#include "player/core/vm/PlayerIsolate.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/gc/RecursiveMonitor.h"

namespace coreplayer {

namespace {

PlayerIsolate::ApiChannelItemMaker apiChannelItemMaker = nullptr;
PlayerIsolate::WorkerObjectMaker workerObjectMaker = nullptr;
PlayerIsolate::WorkerStateDispatcher workerStateDispatcher = nullptr;

// The task of a player that runs an isolate: what other threads post to it
// for the isolate's workers and channels.
class IsolateMessageTask final : public PlayerAsyncTask {
public:
    explicit IsolateMessageTask(CorePlayer* player) : PlayerAsyncTask(player->globals()->asyncTasks(), player) {}
};

// Tells a listening player of a worker's new state; the event reads the
// state when it runs.
class WorkerStateNotice final : public NetworkASyncMessageImpl {
public:
    explicit WorkerStateNotice(razuvez::Isolate* isolate) : m_isolate(isolate) {}
    void deliver(PlayerAsyncTask& task) override
    {
        CorePlayer* player = task.owner();
        PlayerVmCore* core = player ? player->vmCore() : nullptr;
        // A notice can arrive when the player has no core or no toplevel, and it is then dropped.
        if (core && core->playerToplevel() && workerStateDispatcher)
            workerStateDispatcher(core->playerToplevel(), m_isolate.get());
    }

private:
    // Keeps the isolate alive until the notice has run, even if the worker ends in the meantime.
    razuvez::FixedHeapRef<razuvez::Isolate> m_isolate;
};

} // namespace

void PlayerIsolate::setApiChannelItemMaker(ApiChannelItemMaker maker) { apiChannelItemMaker = maker; }

void PlayerIsolate::setWorkerObjectMaker(WorkerObjectMaker maker) { workerObjectMaker = maker; }

void PlayerIsolate::setWorkerStateDispatcher(WorkerStateDispatcher dispatcher) { workerStateDispatcher = dispatcher; }

PlayerIsolate::PlayerIsolate(int32_t id, int32_t parentId, razuvez::Aggregate* aggregate)
    : Isolate(id, parentId, aggregate)
{
}

razuvez::VmObject* PlayerIsolate::newWorkerObject(razuvez::Toplevel* toplevel)
{
    // There is no fallback as in makeChannelItem: the maker must be set before a Worker is asked
    // for.
    return workerObjectMaker(toplevel, this);
}

razuvez::ChannelItem* PlayerIsolate::makeChannelItem(razuvez::Toplevel* toplevel, razuvez::Atom value)
{
    if (apiChannelItemMaker) {
        if (razuvez::ChannelItem* item = apiChannelItemMaker(toplevel, value))
            return item;
    }
    return Isolate::makeChannelItem(toplevel, value);
}

void PlayerIsolate::inheritFrom(CorePlayer* parent)
{
    TVgc::RecursiveMonitor::Locker hold(m_listenersLock);
    m_globals = parent->globals();
    m_rootPlayer = parent->rootPlayer();
    m_apiVersion = parent->versions().apiVersion;
    // Without a platform factory on the main player, m_platformFactory stays null and the worker's
    // player is given null.
    if (ComponentFactory* platform = m_rootPlayer->componentFactory())
        m_platformFactory = platform->createWorkerFactory();
}

void PlayerIsolate::interruptScript() { m_runLoop.stop(); }

void PlayerIsolate::stateChanged(int32_t state)
{
    if (state != kRunning && state != kTerminated && state != kException)
        return;
    TVgc::RecursiveMonitor::Locker hold(m_listenersLock);
    if (!m_globals)
        return;
    PlayerAsyncTaskList& tasks = m_globals->asyncTasks();
    for (const uint64_t taskId : m_stateListeners) {
        // Each listener gets a notice of its own, because a successful post hands it over. After a
        // failed post it is still ours, so it is discarded here.
        auto* notice = new WorkerStateNotice(this);
        if (!tasks.postIfAlive(notice, nullptr, taskId))
            notice->discard();
    }
}

uint64_t PlayerIsolate::ensureMessageTask(CorePlayer* player)
{
    uint64_t id = m_messageTaskId.load(std::memory_order_acquire);
    if (id != 0)
        return id;
    {
        TVgc::RecursiveMonitor::Locker hold(m_listenersLock);
        // A background worker has its globals from inheritFrom already; the primordial isolate can
        // get them here.
        if (!m_globals)
            m_globals = player->globals();
    }
    // The player's task list deletes the task with the player.
    id = (new IsolateMessageTask(player))->id();
    // Stored last: a thread that reads a non-zero id with acquire also sees the finished task and
    // the globals.
    m_messageTaskId.store(id, std::memory_order_release);
    return id;
}

bool PlayerIsolate::postToPlayer(NetworkASyncMessageImpl* message)
{
    const uint64_t id = m_messageTaskId.load(std::memory_order_acquire);
    if (id == 0 || isInterrupted())
        return false;
    PlatformGlobals* globals;
    {
        TVgc::RecursiveMonitor::Locker hold(m_listenersLock);
        // Only the pointer is copied under the lock; the post itself runs without it.
        globals = m_globals;
    }
    return globals && globals->asyncTasks().postIfAlive(message, nullptr, id);
}

void PlayerIsolate::addStateListener(PlatformGlobals* globals, uint64_t taskId)
{
    TVgc::RecursiveMonitor::Locker hold(m_listenersLock);
    if (!m_globals)
        m_globals = globals;
    // A task that is added twice still gets one notice for each state, and one removal is enough.
    if (std::find(m_stateListeners.begin(), m_stateListeners.end(), taskId) == m_stateListeners.end())
        m_stateListeners.push_back(taskId);
}

void PlayerIsolate::removeStateListener(uint64_t taskId)
{
    TVgc::RecursiveMonitor::Locker hold(m_listenersLock);
    std::erase(m_stateListeners, taskId);
}

PlayerIsolateFactory& PlayerIsolateFactory::instance()
{
    static PlayerIsolateFactory factory;
    return factory;
}

razuvez::Isolate* PlayerIsolateFactory::newIsolate(int32_t id, int32_t parentId, razuvez::Aggregate* aggregate)
{
    return new PlayerIsolate(id, parentId, aggregate);
}

void startPrimordialIsolate(PlayerVmCore* core)
{
    // Both local references go at the end of this function; after that the core holds the isolate
    // and the isolate holds the aggregate.
    razuvez::FixedHeapRef<razuvez::Aggregate> aggregate(new razuvez::Aggregate(PlayerIsolateFactory::instance()));
    razuvez::FixedHeapRef<razuvez::Isolate> isolate = aggregate->newIsolate(nullptr);
    aggregate->attachCore(core, isolate.get());
    aggregate->setIsolateState(isolate.get(), razuvez::Isolate::kStarting);
}

void endPrimordialIsolate(PlayerVmCore* core)
{
    razuvez::Isolate* isolate = core->isolate();
    // With no isolate on the core there is nothing to end, so a second call does nothing.
    if (!isolate)
        return;
    // The last isolate to go releases the aggregate inside waitForAll.
    razuvez::FixedHeapRef<razuvez::Aggregate> aggregate(isolate->aggregate());
    aggregate->isolateFinished(isolate);
    aggregate->beginShutdown();
    // The core lets go of the isolate here, so the plain isolate pointer is not used after this
    // line.
    aggregate->detachCore(core);
    aggregate->waitForAll();
}

void finishIsolateOfAbortingPlayer(PlayerVmCore* core)
{
    razuvez::Isolate* isolate = core->isolate();
    if (!isolate)
        return;
    razuvez::Aggregate* aggregate = isolate->aggregate();
    // Held over both the test and the change, so that no other thread can move the state in
    // between. The comparison relies on the numeric order of the states.
    TVgc::RecursiveMonitor::Locker state(aggregate->stateLock());
    if (aggregate->isolateState(isolate) < razuvez::Isolate::kFinishing)
        aggregate->setIsolateState(isolate, razuvez::Isolate::kFinishing);
}

} // namespace coreplayer
