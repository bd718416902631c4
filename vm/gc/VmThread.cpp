/*
 * Runs a VmRunnable on a platform thread that detaches itself at the end, and tracks it through
 * m_state from not started to running to finished. The starter, the new thread, joiners and the
 * destructor coordinate through m_monitor, so join waits for the finished state and not for the
 * platform thread.
 */
#include "vm/gc/VmThread.h"

#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"
#include "vm/platform/ThreadLocalSlot.h"

#include <cstdio>
#include <cstring>

namespace TVgc {

namespace {

ThreadLocalSlot g_currentThread;
std::atomic<int32_t> g_threadCounter{0};

char* copyOf(const char* text)
{
    const size_t length = std::strlen(text) + 1;
    // Without kSystemAllocCanFail the result is never null, so the copy needs no check.
    char* copy = static_cast<char*>(systemAlloc(length));
    std::memcpy(copy, text, length);
    return copy;
}

} // namespace

VmThread::VmThread(VmRunnable* runnable)
    : m_runnable(runnable)
{
    char name[32];
    std::snprintf(name, sizeof name, "Thread-%d", g_threadCounter.fetch_add(1) + 1);
    m_name = copyOf(name);
}

VmThread::~VmThread()
{
    {
        RecursiveMonitor::Locker locker(m_monitor);
        // A thread that was never started has no finish() to wake this wait, so it is skipped.
        if (state() != kNotStarted) {
            while (state() == kRunning || joinerCount() != 0)
                m_monitor.wait();
        }
    }
    systemFree(m_name);
}

void VmThread::setName(const char* name)
{
    // Copies before freeing, so that passing the current name() works.
    char* copy = copyOf(name);
    systemFree(m_name);
    m_name = copy;
}

bool VmThread::start()
{
    pthread_attr_t attributes;
    if (!initThreadAttributes(&attributes))
        return false;
    const bool started = setThreadStackSize(&attributes, kDefaultStackSize) && start(&attributes);
    if (pthread_attr_destroy(&attributes) != 0)
        logMessage("thread attributes could not be released\n");
    return started;
}

bool VmThread::start(const pthread_attr_t* attributes)
{
    RecursiveMonitor::Locker locker(m_monitor);
    if (state() != kNotStarted || !createThread(&m_thread, attributes, entry, this))
        return false;
    // Stored while the monitor is still held. The new thread blocks on it in entry, so a short
    // body cannot record kFinished first and have kRunning overwrite it.
    m_state.store(kRunning, std::memory_order_release);
    return true;
}

void VmThread::join()
{
    RecursiveMonitor::Locker locker(m_monitor);
    if (state() == kFinished)
        return;
    ++m_joiners;
    // On a thread not yet started, this waits through both its start and its end.
    while (state() != kFinished)
        m_monitor.wait();
    --m_joiners;
    // The destructor may be waiting for the last joiner to leave.
    m_monitor.notifyAll();
}

VmThread* VmThread::current()
{
    return static_cast<VmThread*>(g_currentThread.get());
}

void* VmThread::entry(void* argument)
{
    VmThread* thread = static_cast<VmThread*>(argument);
    g_currentThread.set(thread);
    {
        // Waits until the starter has recorded the running state.
        RecursiveMonitor::Locker locker(thread->m_monitor);
    }
    thread->m_runnable->run();
    // Once finish releases the monitor the destructor may complete, so the object is not touched
    // again.
    thread->finish();
    return nullptr;
}

void VmThread::finish()
{
    RecursiveMonitor::Locker locker(m_monitor);
    if (!detachThread(m_thread))
        logMessage("%s could not be detached\n", m_name);
    m_state.store(kFinished, std::memory_order_release);
    m_monitor.notifyAll();
}

} // namespace TVgc
