/*
 * Keeps the tables of isolates and their threads, moves isolates from state to state, and ends
 * them on request or at shutdown. m_stateLock guards the states, the live count and the shutdown
 * flag, m_tableLock the two id tables; where both are needed the state lock is taken first. The
 * isolate table holds a counted reference per entry, and the thread table owns its threads. An
 * isolate goes from newIsolate() through startIsolate() to isolateFinished(), with
 * setStateLocked() carrying out the effects of a change. At shutdown beginShutdown() tells the
 * isolates to end and waitForAll() waits for the live count to reach zero.
 */
#include "vm/builtins/Aggregate.h"

#include "vm/builtins/Isolate.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/DomainMemoryProvider.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/VmThread.h"

namespace razuvez {

namespace {

constexpr int32_t kErrWorkerTerminated = 1513;
constexpr uint32_t kIsolateTableBuckets = 16;
constexpr uint32_t kThreadTableBuckets = 15;

// The states that take an isolate out of the live count. kFinishing is not among them, as such an
// isolate is still on its way out.
bool isFinal(int32_t state)
{
    return state == Isolate::kTerminated || state == Isolate::kFailed || state == Isolate::kException;
}

// The thread object holds a reference to its isolate until the body takes
// it over.
class IsolateThread final : public TVgc::VmThread, private TVgc::VmRunnable {
public:
    explicit IsolateThread(Isolate* isolate) : TVgc::VmThread(this), m_isolate(isolate) {}

private:
    void run() override
    {
        // Moving the reference into a local keeps the isolate alive through the body and drops it
        // when run() returns. Left in the member, it would last as long as the thread object,
        // which may stay in the thread table long after.
        FixedHeapRef<Isolate> self(m_isolate.get());
        m_isolate.set(nullptr);
        self->runThreadBody();
    }

    FixedHeapRef<Isolate> m_isolate;
};

} // namespace

Aggregate::Aggregate(IsolateFactory& factory)
    : m_factory(factory), m_isolates(kIsolateTableBuckets), m_threads(kThreadTableBuckets)
{
}

// Takes no lock, so no other thread may be using the tables by now. After waitForAll() they are
// normally empty and there is nothing left to do.
Aggregate::~Aggregate()
{
    m_isolates.forEach([](int32_t, Isolate* isolate) { isolate->release(); });
    m_isolates.clear();
    m_threads.forEach([](int32_t, TVgc::VmThread* thread) { delete thread; });
    m_threads.clear();
}

// ---- Isolates ------------------------------------------------------------------------

bool Aggregate::idInUse(int32_t id)
{
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    return m_isolates.find(id) != nullptr;
}

FixedHeapRef<Isolate> Aggregate::newIsolate(Isolate* parent)
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    // Checked under the lock with which beginShutdown() sets the flag, so no isolate can slip into
    // the table after shutdown has walked it. Callers get an empty reference and must test for it.
    if (m_shuttingDown)
        return FixedHeapRef<Isolate>();
    // Candidates still present in the table are refused, so the new id does not displace an entry.
    const int32_t id = m_ids.next([this](int32_t candidate) { return idInUse(candidate); });
    FixedHeapRef<Isolate> isolate(m_factory.newIsolate(id, parent ? parent->id() : 0, this));
    {
        TVgc::RecursiveMonitor::Locker table(m_tableLock);
        // The table's own reference, apart from the one held by the returned handle.
        isolate->addRef();
        if (Isolate* old = m_isolates.put(id, isolate.get()))
            old->release();
        else
            ++m_liveCount;
        // Pairs with the count: setStateLocked() lowers m_liveCount for isolates that carry this
        // mark.
        isolate->m_live = true;
    }
    if (!parent)
        m_primordialId = id;
    return isolate;
}

bool Aggregate::startIsolate(Isolate* isolate)
{
    // Held until the thread is recorded, so a new thread that wants to change its state waits
    // until kCanStart is set and the table knows the thread.
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    auto* thread = new IsolateThread(isolate);
    if (!thread->start()) {
        // Deleting the thread object also gives back its reference to the isolate. The change to
        // kFailed takes the isolate out of the live count, so waitForAll() does not wait for a
        // thread that never ran.
        delete thread;
        setStateLocked(isolate, Isolate::kFailed);
        return false;
    }
    setStateLocked(isolate, Isolate::kCanStart);
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    if (TVgc::VmThread* old = m_threads.put(isolate->id(), thread))
        delete old;
    return true;
}

FixedHeapRef<Isolate> Aggregate::lookupIsolate(int32_t id)
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    // The reference is taken while the table is locked, so the isolate cannot go away between
    // being found and being held. An unknown id gives an empty reference.
    return FixedHeapRef<Isolate>(m_isolates.find(id));
}

VectorBaseObject* Aggregate::listRunning(Toplevel* toplevel, ClassClosure* workerClass)
{
    // The objects are made after the locks are free: making one may collect,
    // and a collected Worker may drop the last reference to an ended
    // isolate, whose going joins its thread.
    auto* workers = static_cast<ObjectVectorObject*>(VectorClass::of(toplevel)->newVector(workerClass, 0));
    IdTable<Isolate> running(kIsolateTableBuckets);
    {
        TVgc::RecursiveMonitor::Locker state(m_stateLock);
        TVgc::RecursiveMonitor::Locker table(m_tableLock);
        m_isolates.forEach([&running](int32_t id, Isolate* isolate) {
            if (isolate->m_state == Isolate::kRunning) {
                // Keeps the isolate alive once the locks are free, when another thread may take it
                // out of the main table.
                isolate->addRef();
                running.put(id, isolate);
            }
        });
    }
    running.forEach([toplevel, workers](int32_t, Isolate* isolate) {
        // An isolate that already has a wrapper in this toplevel is listed with that same object;
        // a new one is made just when none is found.
        const Atom held = toplevel->findWrapper(isolate);
        const Atom worker = held != undefinedAtom ? held : isolate->newWorkerObject(toplevel)->toAtom();
        workers->setAt(workers->getLength(), worker);
    });
    // The table does not release what it holds, so the references taken above are dropped by hand
    // before it is cleared.
    running.forEach([](int32_t, Isolate* isolate) { isolate->release(); });
    running.clear();
    return workers;
}

int32_t Aggregate::liveCount()
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    return m_liveCount;
}

void Aggregate::forgetThread(Isolate* isolate)
{
    TVgc::VmThread* thread = nullptr;
    {
        TVgc::RecursiveMonitor::Locker table(m_tableLock);
        thread = m_threads.find(isolate->id());
        // A thread cannot wait for its own end, so when called on the isolate's own thread the
        // entry stays in the table for a later caller to delete.
        if (!thread || thread == TVgc::VmThread::current())
            return;
        // Removed under the lock, so of two callers just one gets the pointer to delete.
        m_threads.remove(isolate->id());
    }
    // Outside the lock, because the delete may wait for a thread that needs the table lock to
    // finish.
    delete thread;
}

// ---- States ----------------------------------------------------------------------------

int32_t Aggregate::isolateState(Isolate* isolate)
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    return isolate->m_state;
}

void Aggregate::setIsolateState(Isolate* isolate, int32_t state)
{
    TVgc::RecursiveMonitor::Locker locked(m_stateLock);
    setStateLocked(isolate, state);
}

// The caller must hold m_stateLock. State changes go through here so that the interrupt, the live
// count and the notification stay in step with m_state.
void Aggregate::setStateLocked(Isolate* isolate, int32_t state)
{
    const int32_t old = isolate->m_state;
    isolate->m_state = state;
    switch (state) {
    case Isolate::kFinishing:
        // A repeated request to finish does not interrupt the script a second time.
        if (old != Isolate::kFinishing) {
            isolate->markInterrupted();
            isolate->interruptScript();
        }
        break;
    case Isolate::kTerminated:
        isolate->markInterrupted();
        break;
    case Isolate::kFailed:
        isolate->m_failed.store(true, std::memory_order_release);
        break;
    case Isolate::kException:
        isolate->markInterrupted();
        isolate->interruptScript();
        break;
    default:
        break;
    }
    // An isolate leaves the live count once, whatever final states follow.
    if (isFinal(state) && isolate->m_live) {
        isolate->m_live = false;
        --m_liveCount;
        // Wakes waitForAll(), which checks the count again.
        m_stateLock.notifyAll();
    }
    // Runs with the state lock still held, after the count has been adjusted.
    isolate->stateChanged(state);
}

// Compares and changes under one lock. If a step from kCanStart to kStarting is tried after a
// termination request has set kFinishing, it returns false and kFinishing stands.
bool Aggregate::changeIsolateState(Isolate* isolate, int32_t from, int32_t to)
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    if (isolate->m_state != from)
        return false;
    setStateLocked(isolate, to);
    return true;
}

void Aggregate::attachCore(VmCore* core, Isolate* isolate)
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    isolate->m_core.store(core, std::memory_order_release);
    core->setIsolate(isolate);
}

// Clears the core's side of the link; the isolate's pointer to the core is cleared by
// isolateFinished().
void Aggregate::detachCore(VmCore* core) { core->setIsolate(nullptr); }

void Aggregate::isolateFinished(Isolate* isolate)
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    // A failure or an uncaught exception stays visible as the final state instead of being
    // overwritten by kTerminated.
    if (isolate->m_state != Isolate::kFailed && isolate->m_state != Isolate::kException)
        setStateLocked(isolate, Isolate::kTerminated);
    isolate->stopAndWake();
    // Cleared under the state lock, under which requestTermination() and beginShutdown() read the
    // pointer, so they cannot interrupt a core past this point.
    isolate->m_core.store(nullptr, std::memory_order_release);
}

// ---- Termination and shutdown ---------------------------------------------------------

void Aggregate::orphanChildrenOf(int32_t id)
{
    // Children go on running but count as having no parent, the id 0 that newIsolate() gives to an
    // isolate without one.
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    m_isolates.forEach([id](int32_t, Isolate* isolate) {
        if (isolate->parentId() == id)
            isolate->m_parentId.store(0, std::memory_order_release);
    });
    // The id is no longer found from here on, so a second termination request returns false. The
    // live count is left alone, and waitForAll() still waits for the isolate to reach a final
    // state.
    if (Isolate* removed = m_isolates.remove(id))
        removed->release();
}

bool Aggregate::requestTermination(int32_t id, Toplevel* caller)
{
    // Declared before the lock: should this hold be the last, the isolate
    // goes after the lock is free.
    FixedHeapRef<Isolate> isolate;
    // Locked by hand rather than with a Locker, because one path has to free the lock before it
    // throws. The lock is recursive, so lookupIsolate() can take it again.
    m_stateLock.lock();
    isolate = lookupIsolate(id);
    if (!isolate) {
        m_stateLock.unlock();
        return false;
    }
    const int32_t before = isolate->m_state;
    if ((before == Isolate::kCanStart || before == Isolate::kStarting || before == Isolate::kRunning)
        && !isolate->isInterrupted())
        setStateLocked(isolate.get(), Isolate::kFinishing);
    // Read again, since the change above may have moved it. An isolate in kCanStart becomes
    // kFinishing and the call returns true; one in kNew, or one that has already ended, returns
    // false.
    const int32_t state = isolate->m_state;
    if (state >= Isolate::kStarting)
        orphanChildrenOf(id);
    if (state != Isolate::kStarting && state != Isolate::kRunning && state != Isolate::kFinishing) {
        m_stateLock.unlock();
        return false;
    }
    VmCore* core = isolate->core();
    // The isolate is ending itself. throwTerminated() is not expected to return, so the lock and
    // the reference are given up before it; going on past it would reach for an isolate already
    // let go.
    if (core && caller && core == caller->core()) {
        m_stateLock.unlock();
        isolate.set(nullptr);
        throwTerminated(caller);
    }
    // The isolate runs on another thread: the interrupt reaches running script, and stopAndWake()
    // follows for one that is waiting.
    if (core)
        core->raiseInterrupt(kTerminationInterrupt);
    isolate->stopAndWake();
    m_stateLock.unlock();
    return true;
}

// Called from beginShutdown() with both locks held. Isolates already marked as interrupted are on
// their way out and are left alone.
void Aggregate::endForShutdown(Isolate* isolate)
{
    if (isolate->isInterrupted())
        return;
    const int32_t state = isolate->m_state;
    if (state == Isolate::kNew || state == Isolate::kCanStart) {
        // Goes straight to a final state, so the isolate leaves the live count at once instead of
        // being waited for.
        setStateLocked(isolate, Isolate::kTerminated);
    } else if (state >= Isolate::kStarting && state <= Isolate::kTerminated) {
        if (VmCore* core = isolate->core())
            core->raiseInterrupt(kTerminationInterrupt);
        if (!isolate->isInterrupted())
            setStateLocked(isolate, Isolate::kFinishing);
    }
}

void Aggregate::beginShutdown()
{
    TVgc::RecursiveMonitor::Locker state(m_stateLock);
    m_shuttingDown = true;
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    m_isolates.forEach([this](int32_t, Isolate* isolate) { endForShutdown(isolate); });
    // A second pass, so that the ending of the whole table has been requested before the first
    // waiter is woken.
    m_isolates.forEach([](int32_t, Isolate* isolate) { isolate->stopAndWake(); });
}

void Aggregate::waitForAll()
{
    IdTable<Isolate> ended(kIsolateTableBuckets);
    {
        TVgc::RecursiveMonitor::Locker state(m_stateLock);
        // Waiting gives up the state lock, which the ending isolates need to record their final
        // state. The loop checks again because a notification comes for a single isolate while
        // others may still be live.
        while (m_liveCount > 0)
            m_stateLock.wait();
        TVgc::RecursiveMonitor::Locker table(m_tableLock);
        // The table's references pass to the local table as they are, without a change in their
        // counts.
        m_isolates.forEach([&ended](int32_t id, Isolate* isolate) { ended.put(id, isolate); });
        m_isolates.clear();
    }
    // Released outside the locks: an isolate's last release joins its thread.
    ended.forEach([](int32_t, Isolate* isolate) { isolate->release(); });
    ended.clear();
    // Threads come after the isolates: what is left are entries that forgetThread() did not take.
    // They are collected under the lock and deleted outside it, since deleting may wait for the
    // thread.
    IdTable<TVgc::VmThread> threads(kThreadTableBuckets);
    {
        TVgc::RecursiveMonitor::Locker table(m_tableLock);
        m_threads.forEach([&threads](int32_t id, TVgc::VmThread* thread) { threads.put(id, thread); });
        m_threads.clear();
    }
    threads.forEach([](int32_t, TVgc::VmThread* thread) { delete thread; });
    threads.clear();
}

void Aggregate::runInSafepoint(TVgc::SafepointTask* task)
{
    // Holding the table lock keeps isolates from being added to or removed from the table while
    // the task is requested.
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    m_safepointManager.requestSafepointTask(task);
}

void Aggregate::refreshDomainMemories()
{
    TVgc::RecursiveMonitor::Locker table(m_tableLock);
    m_isolates.forEach([](int32_t, Isolate* isolate) {
        // The workers stand at their safepoints: their cores hold still.
        if (VmCore* core = isolate->core()) {
            core->forEachDomainEnv([](DomainEnv* env) {
                if (DomainMemoryProvider* provider = env->provider())
                    provider->refreshSubscribers();
            });
        }
    });
}

// ---- Errors of interrupted waits ------------------------------------------------------

void Aggregate::throwTerminated(Toplevel* toplevel)
{
    VmCore* core = toplevel->core();
    VmObject* errorClass = toplevel->builtinClass(Toplevel::kErrorClass);
    // The first element is the receiver's place and is not counted, so construct() is told of 2
    // arguments, the message and the error number, although the array has 3.
    Atom argv[3] = {nullObjectAtom, core->getErrorMessage(kErrWorkerTerminated)->toAtom(),
                    VmCore::atomFromInt32(kErrWorkerTerminated)};
    ExceptionRecord* record = ExceptionRecord::create(core, errorClass->construct(2, argv));
    // Keeps script from catching the error and running on after its termination.
    record->setFlag(ExceptionRecord::kNotCatchable);
    record->setFlag(ExceptionRecord::kNotReportedToTelemetry);
    core->raiseException(record);
}

void Aggregate::handleInterruptedWait(Toplevel* toplevel)
{
    VmCore* core = toplevel->core();
    // Both reasons are looked at, because the time-out may be either already taken up or still
    // pending.
    if (core->interruptReason() == VmCore::kScriptTimeout
        || core->pendingInterruptReason() == VmCore::kScriptTimeout) {
        // The old interrupt is cleared before the time-out is raised anew through the handler.
        core->clearInterrupt();
        // The player's handler raises the time-out error and does not return.
        core->interrupt(toplevel, VmCore::kScriptTimeout);
    }
    // Interrupts other than a script time-out end the wait as a termination.
    throwTerminated(toplevel);
}

} // namespace razuvez
