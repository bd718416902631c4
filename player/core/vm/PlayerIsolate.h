#pragma once

// The player's worker isolates. The main player's core runs the primordial
// isolate, which never has a thread of its own: it is made with the core,
// before the watchdog starts (starting, running once the builtin toplevel
// is made), and ended with it, after the watchdog
// stopped, so the watchdog reads the core's isolate without a lock. The
// isolate holds the aggregate, and the core holds the isolate. Every other
// isolate runs a player of its own on its own thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/player/ComponentFactory.h"
#include "player/core/vm/WorkerRunLoop.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"

namespace coreplayer {

class CorePlayer;
class NetworkASyncMessageImpl;
class PlatformGlobals;
class PlayerToplevel;
class PlayerVmCore;
class ScriptCoreTagHost;
class ScriptPlayer;

class PlayerIsolate final : public razuvez::Isolate {
public:
    // The API's own kinds of channel items (workers), which the player core
    // does not know: null for a value of none of them.
    using ApiChannelItemMaker = razuvez::ChannelItem* (*)(razuvez::Toplevel* toplevel, razuvez::Atom value);
    static void setApiChannelItemMaker(ApiChannelItemMaker maker);
    // The script Worker of an isolate, a class of the API.
    using WorkerObjectMaker = razuvez::VmObject* (*)(razuvez::Toplevel* toplevel, razuvez::Isolate* isolate);
    static void setWorkerObjectMaker(WorkerObjectMaker maker);
    // Raises "workerState" on the toplevel's Worker of the isolate, a class
    // of the API.
    using WorkerStateDispatcher = void (*)(PlayerToplevel* toplevel, razuvez::Isolate* isolate);
    static void setWorkerStateDispatcher(WorkerStateDispatcher dispatcher);

    PlayerIsolate(int32_t id, int32_t parentId, razuvez::Aggregate* aggregate);

    razuvez::VmObject* newWorkerObject(razuvez::Toplevel* toplevel) override;
    // The API's kinds first, then the VM's.
    razuvez::ChannelItem* makeChannelItem(razuvez::Toplevel* toplevel, razuvez::Atom value) override;

    // A background worker's player is made like its parent's: on the
    // parent's platform globals, under the main player, at the parent's API
    // version, with the worker factory of the main player's platform. Told
    // once, before the worker starts.
    void inheritFrom(CorePlayer* parent);

    // The thread body of a background worker: a player and core of its own
    // play the worker's movie, then tick until the worker is stopped, and go.
    // An error raised while the movie starts ends the worker in exception.
    void runCode() override;
    // Stops the worker's run loop, so that its thread goes on to its end.
    void interruptScript() override;
    // Running, terminated and exception reach every player that listens
    // for the worker's "workerState".
    void stateChanged(int32_t state) override;

    // ---- Messages to the worker's player ----------------------------------------------

    // On the player's thread: the task through which other threads post to
    // the player that runs this isolate, made on first request; its id.
    uint64_t ensureMessageTask(CorePlayer* player);
    // Any thread: false, with the message left to the caller, when the
    // worker has been interrupted or its player is gone.
    bool postToPlayer(NetworkASyncMessageImpl* message);

    // The players (by their message task, in the globals' task list) that
    // hear of this worker's states.
    void addStateListener(PlatformGlobals* globals, uint64_t taskId);
    void removeStateListener(uint64_t taskId);

private:
    enum MoviePlay { kPlayed, kMovieFailed, kRaised };

    // Runs the worker's player; false when the heap aborted it.
    bool runWorkerPlayer();
    // The movie's first frame, with its code.
    MoviePlay playMovie(PlayerVmCore* core, ScriptCoreTagHost& host, ScriptPlayer* movie);

    PlatformGlobals* m_globals = nullptr;
    std::atomic<uint64_t> m_messageTaskId{0};
    TVgc::RecursiveMonitor m_listenersLock;
    std::vector<uint64_t> m_stateListeners;
    CorePlayer* m_rootPlayer = nullptr;
    int32_t m_apiVersion = 0;
    // Handed to the worker's player when it is made.
    std::unique_ptr<ComponentFactory> m_platformFactory;
    WorkerRunLoop m_runLoop;
};

class PlayerIsolateFactory final : public razuvez::IsolateFactory {
public:
    static PlayerIsolateFactory& instance();
    razuvez::Isolate* newIsolate(int32_t id, int32_t parentId, razuvez::Aggregate* aggregate) override;
};

// A new aggregate whose primordial isolate runs on the core.
void startPrimordialIsolate(PlayerVmCore* core);
// The primordial isolate terminated, every other worker ended and joined,
// the core without an isolate.
void endPrimordialIsolate(PlayerVmCore* core);
// The worker of an aborting player moves to finishing unless it has ended.
void finishIsolateOfAbortingPlayer(PlayerVmCore* core);

} // namespace coreplayer
