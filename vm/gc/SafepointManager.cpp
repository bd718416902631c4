/*
 * Keeps a linked list of the records of registered threads and uses it to stop those threads while
 * one of them runs a task. enter and leave link and unlink records under m_monitor, and
 * requestSafepointTask holds the same monitor while it sets the others' interrupt words, spins
 * until each listed record reports its safepoint and runs the task. A thread that wants to join,
 * leave or go on therefore blocks on the monitor until the task has ended.
 */
#include "vm/gc/SafepointManager.h"

#include "vm/gc/SafepointRecord.h"
#include "vm/gc/SafepointTask.h"

#include <unistd.h>

#include <thread>

namespace TVgc {

namespace {

// Tests of one record before the spinning thread gives its processor away.
constexpr int kSpinsBeforeYield = 127;

uint32_t processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 1 ? static_cast<uint32_t>(count) : 1;
}

} // namespace

SafepointManager::SafepointManager()
    : m_processors(processorCount())
{
}

void SafepointManager::enter(SafepointRecord* record)
{
    if (SafepointRecord* outer = SafepointRecord::current()) {
        record->m_previous = outer;
        // The new record lies on this thread's stack, so its address serves as the stack position
        // at which the outer record stops.
        outer->enterSafepoint(record);
    }
    {
        RecursiveMonitor::Locker locker(m_monitor);
        record->m_next = m_head;
        record->m_prev = nullptr;
        if (m_head)
            m_head->m_prev = record;
        m_head = record;
        record->m_manager = this;
        m_monitor.notifyAll();
    }
    SafepointRecord::setCurrent(record);
}

void SafepointManager::leave(SafepointRecord* record)
{
    {
        RecursiveMonitor::Locker locker(m_monitor);
        if (record->m_prev)
            record->m_prev->m_next = record->m_next;
        else
            m_head = record->m_next;
        if (record->m_next)
            record->m_next->m_prev = record->m_prev;
        record->m_next = nullptr;
        record->m_prev = nullptr;
        record->m_manager = nullptr;
        m_monitor.notifyAll();
    }
    SafepointRecord* outer = record->m_previous;
    SafepointRecord::setCurrent(outer);
    // This can block: the outer record turns back to running only once its manager's monitor is
    // free.
    if (outer)
        outer->leaveSafepoint();
}

void SafepointManager::requestSafepointTask(SafepointTask* task)
{
    RecursiveMonitor::Locker locker(m_monitor);
    SafepointRecord* own = SafepointRecord::current();
    beginRequest(own);
    // A failed pass leaves the words it has already set as they are, and the next pass accepts
    // them. For the wait itself the own record goes back to running.
    while (!interruptOthers(own)) {
        endRequest(own);
        m_monitor.wait();
        beginRequest(own);
    }
    waitUntilAllAtSafepoint();
    if (own && own->m_interruptWord)
        own->m_interruptWord->store(SafepointRecord::kNoInterrupt, std::memory_order_seq_cst);
    task->run();
    endRequest(own);
}

bool SafepointManager::isRequestingThread() const
{
    // The flag has to be tested too, because m_requester keeps its old value after a request ends.
    return m_requestRunning.load(std::memory_order_acquire)
        && pthread_equal(m_requester.load(std::memory_order_acquire), pthread_self());
}

void SafepointManager::beginRequest(SafepointRecord* own)
{
    // Without this, waitUntilAllAtSafepoint would spin forever on the requester's own record.
    if (own)
        own->setState(SafepointRecord::kAtSafepoint);
    m_requester.store(pthread_self(), std::memory_order_release);
    m_requestRunning.store(true, std::memory_order_release);
}

void SafepointManager::endRequest(SafepointRecord* own)
{
    if (own)
        own->setState(SafepointRecord::kRunning);
    m_requestRunning.store(false, std::memory_order_release);
}

bool SafepointManager::interruptOthers(const SafepointRecord* own)
{
    const intptr_t ownGroup = own ? own->m_group : 0;
    for (SafepointRecord* record = m_head; record; record = record->m_next) {
        if ((own && record->m_group == ownGroup) || record->atSafepoint() || !record->m_interruptWord)
            continue;
        int32_t expected = SafepointRecord::kNoInterrupt;
        // On failure expected receives the value found: 3 means another pass has already
        // interrupted this thread, anything else that the word is taken.
        if (!record->m_interruptWord->compare_exchange_strong(expected, SafepointRecord::kSafepointInterrupt,
                                                              std::memory_order_seq_cst)
            && expected != SafepointRecord::kSafepointInterrupt)
            return false;
    }
    return true;
}

void SafepointManager::waitUntilAllAtSafepoint() const
{
    for (const SafepointRecord* record = m_head; record; record = record->m_next)
        waitUntilAtSafepoint(record);
}

void SafepointManager::waitUntilAtSafepoint(const SafepointRecord* record) const
{
    int spins = 0;
    while (!record->atSafepoint()) {
        if (m_processors == 1 || ++spins > kSpinsBeforeYield) {
            std::this_thread::yield();
            spins = 0;
        }
    }
}

} // namespace TVgc
