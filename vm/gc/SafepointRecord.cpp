#include "vm/gc/SafepointRecord.h"

#include "vm/gc/RecursiveMonitor.h"
#include "vm/gc/SafepointManager.h"
#include "vm/platform/PlatformThreads.h"
#include "vm/platform/ThreadLocalSlot.h"

namespace TVgc {

namespace {
ThreadLocalSlot g_currentRecord;
}

SafepointRecord::SafepointRecord(std::atomic<int32_t>* interruptWord, intptr_t group)
    : m_interruptWord(interruptWord)
    , m_group(group)
{
}

SafepointRecord* SafepointRecord::current()
{
    return static_cast<SafepointRecord*>(g_currentRecord.get());
}

void SafepointRecord::setCurrent(SafepointRecord* record)
{
    g_currentRecord.set(record);
}

void SafepointRecord::enterSafepoint(void* stackPosition)
{
    m_stackPosition.store(stackPosition, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    setState(kAtSafepoint);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void SafepointRecord::leaveSafepoint()
{
    // A requester holds the manager's mutex for its whole task, so taking it
    // waits for a running task to end. The thread is still at its safepoint
    // while it waits here, so the plain lock cannot hold up a request.
    RecursiveMonitor& monitor = m_manager->monitor();
    lockMutex(monitor.mutex());
    setState(kRunning);
    monitor.notifyAll();
    unlockMutex(monitor.mutex());
}

} // namespace TVgc
