#pragma once

// All worker isolates of the process: their ids, states, threads and the
// safepoint manager they share. Lock order: the state lock, then the table
// lock, then an isolate's property lock or interrupt lock, then the mutex of
// the monitor that isolate is blocked on. Every lock is taken so that a
// thread blocked on it stands at a safepoint, and a safepoint task of the
// shared manager can run meanwhile.

#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/concurrent/IdTable.h"
#include "vm/builtins/concurrent/IsolateIdAllocator.h"
#include "vm/gc/RecursiveMonitor.h"
#include "vm/gc/SafepointManager.h"

namespace TVgc {
class SafepointTask;
class VmThread;
} // namespace TVgc

namespace razuvez {

class Aggregate;
class ClassClosure;
class Isolate;
class Toplevel;
class VectorBaseObject;
class VmCore;

// The player makes its own kind of isolate.
class IsolateFactory {
public:
    virtual Isolate* newIsolate(int32_t id, int32_t parentId, Aggregate* aggregate) = 0;

protected:
    ~IsolateFactory() = default;
};

class Aggregate : public AtomicRefCounted {
public:
    // The interrupt a terminated worker's core receives.
    static constexpr int32_t kTerminationInterrupt = 2;
    static constexpr size_t kIsolateStackSize = 0x200000;

    explicit Aggregate(IsolateFactory& factory);
    ~Aggregate() override;
    void destroy() override { delete this; }

    // ---- Isolates ---------------------------------------------------------------

    // A new isolate in state new, entered in the table and counted live; the
    // first one without a parent is the primordial isolate. Null once the
    // aggregate is shutting down.
    FixedHeapRef<Isolate> newIsolate(Isolate* parent);
    // Starts the isolate's thread: canstart, or failed when the platform
    // refused the thread.
    bool startIsolate(Isolate* isolate);
    FixedHeapRef<Isolate> lookupIsolate(int32_t id);
    // A new Vector.<workerClass> of the toplevel's objects of the running
    // isolates.
    VectorBaseObject* listRunning(Toplevel* toplevel, ClassClosure* workerClass);
    int32_t primordialId() const { return m_primordialId; }
    int32_t liveCount();

    // ---- States -----------------------------------------------------------------

    int32_t isolateState(Isolate* isolate);
    // Stores the state with what it implies: finishing and exception mark
    // the isolate interrupted and interrupt its script, terminated marks it
    // interrupted, failed marks it failed; a final state ends its life in
    // the live count; the isolate hears of the state last.
    void setIsolateState(Isolate* isolate, int32_t state);
    // setIsolateState only while the state is still `from`, in one hold of
    // the lock, so that a termination arriving in between is never undone.
    bool changeIsolateState(Isolate* isolate, int32_t from, int32_t to);
    // The isolate records its core, the core holds the isolate.
    void attachCore(VmCore* core, Isolate* isolate);
    void detachCore(VmCore* core);
    // The end of the isolate's code: terminated unless it failed or raised,
    // its properties dropped, its core forgotten.
    void isolateFinished(Isolate* isolate);

    // Ends the worker of the id: false when there is none or it has not
    // started. A worker that terminates itself gets Error 1513 at once.
    // caller: the requesting worker's toplevel, null from outside any worker.
    bool requestTermination(int32_t id, Toplevel* caller);
    // Refuses new isolates and ends every isolate.
    void beginShutdown();
    // Waits until no isolate lives, then empties the tables and joins the threads.
    void waitForAll();

    // Runs the task while every other registered thread stands at a safepoint.
    void runInSafepoint(TVgc::SafepointTask* task);
    // From such a task: every domain memory of a worker's core that a byte
    // array provides takes the array's storage again.
    void refreshDomainMemories();

    // Error 1513, neither catchable by script nor reported to telemetry.
    [[noreturn]] static void throwTerminated(Toplevel* toplevel);
    // What a wait that a termination or a script time-out ended raises.
    [[noreturn]] static void handleInterruptedWait(Toplevel* toplevel);

    TVgc::RecursiveMonitor& stateLock() { return m_stateLock; }
    TVgc::SafepointManager& safepointManager() { return m_safepointManager; }

private:
    friend class Isolate;

    // The isolate's thread, unless it is the calling thread, whose thread
    // object waitForAll joins.
    void forgetThread(Isolate* isolate);
    void setStateLocked(Isolate* isolate, int32_t state);
    bool idInUse(int32_t id);
    void orphanChildrenOf(int32_t id);
    void endForShutdown(Isolate* isolate);

    IsolateFactory& m_factory;
    // Guards states and the live count; told when an isolate ends.
    TVgc::RecursiveMonitor m_stateLock;
    IsolateIdAllocator m_ids;
    // Each entry holds a reference.
    IdTable<Isolate> m_isolates;
    // Guards the isolate and thread tables.
    TVgc::RecursiveMonitor m_tableLock;
    int32_t m_primordialId = 0;
    int32_t m_liveCount = 0;
    TVgc::SafepointManager m_safepointManager;
    bool m_shuttingDown = false;
    IdTable<TVgc::VmThread> m_threads;
};

} // namespace razuvez
