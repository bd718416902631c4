/*
 * Runs an entry function on a detached thread and lets an owner stop or suspend it by flags.
 * Nothing is forced: the entry has to poll isStopRequested and call checkSuspend. One mutex guards
 * the three flags, and one condition wakes a suspended thread on resume or on a stop request.
 * Since a detached thread cannot be joined, its end is seen through the running flag that finish
 * clears.
 */
#include "platform/host/thread/TSafeThread.h"

#include <sched.h>

#include <cstdio>
#include <cstring>

#include "platform/host/alert/AlertSink.h"
#include "platform/host/runloop/Sleeper.h"

namespace host {

namespace {

// Holds the mutex for a scope, so early returns unlock it too.
class Locked {
public:
    explicit Locked(pthread_mutex_t& lock) : m_lock(lock) { pthread_mutex_lock(&m_lock); }
    ~Locked() { pthread_mutex_unlock(&m_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pthread_mutex_t& m_lock;
};

// The pthread calls return their error number, so it is passed in and not read from errno.
void reportFailure(const char* call, int error)
{
    std::fprintf(stderr, "%s: %s\n", call, std::strerror(error));
}

} // namespace

TSafeThread::TSafeThread(int32_t kind) : m_kind(kind) {}

TSafeThread::~TSafeThread()
{
    pthread_cond_destroy(&m_resumed);
    pthread_mutex_destroy(&m_lock);
}

// The format must take exactly two unsigned values, the thread id and then the instance, both cut
// to 32 bits. A line over 127 characters is truncated.
void TSafeThread::logEvent(const char* format)
{
    char line[128];
    std::snprintf(line, sizeof line, format, static_cast<unsigned>(static_cast<uintptr_t>(m_handle)),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    AlertSink::current().logLine(line);
}

bool TSafeThread::start(Entry entry, void* data, int32_t priority, const char* name, ThreadRegistry* registry)
{
    m_name = name ? name : "";
    m_entry = entry;
    m_data = data;
    m_registry = registry;
    {
        // Set before the thread exists, so a quick thread cannot clear the flag first and have it
        // raised again after its end. Registering comes early for the same reason: remove must
        // follow add.
        Locked hold(m_lock);
        m_running = true;
        m_stopRequested = false;
    }
    if (m_registry)
        m_registry->add(this);
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (error == 0)
            error = pthread_create(&m_handle, &attributes, &TSafeThread::threadMain, this);
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) {
        reportFailure("pthread_create", error);
        // No thread will run to its end here, so this takes back the running flag and the
        // registration.
        finish();
        return false;
    }
    logEvent("Thread Start: id=%x, instance=%x\n");
    if (priority == kRaisedPriority) {
        sched_param precedence{};
        precedence.sched_priority = sched_get_priority_max(SCHED_OTHER);
        // A refused raise leaves the thread at the ordinary precedence.
        const int raised = pthread_setschedparam(m_handle, SCHED_OTHER, &precedence);
        if (raised != 0)
            reportFailure("pthread_setschedparam", raised);
    }
    return true;
}

void* TSafeThread::threadMain(void* self)
{
    auto* thread = static_cast<TSafeThread*>(self);
    thread->m_entry(*thread, thread->m_data);
    thread->finish();
    return nullptr;
}

void TSafeThread::finish()
{
    // Once the flag is down the owner may delete this object: the registry
    // is read first and the object not touched after.
    ThreadRegistry* registry = m_registry;
    {
        Locked hold(m_lock);
        m_running = false;
    }
    if (registry)
        registry->remove(this);
}

bool TSafeThread::isRunning() const
{
    Locked hold(m_lock);
    return m_running;
}

bool TSafeThread::isStopRequested() const
{
    Locked hold(m_lock);
    return m_stopRequested;
}

void TSafeThread::requestStop()
{
    Locked hold(m_lock);
    m_stopRequested = true;
    pthread_cond_broadcast(&m_resumed);
}

bool TSafeThread::stopAndWait(uint32_t milliseconds)
{
    // Also true for a thread that was never started.
    if (!isRunning())
        return true;
    requestStop();
    // The time is rounded up to whole polls: 50 ms gives three sleeps of 20 ms. With 0 the stop is
    // requested but not waited for.
    for (uint32_t waited = 0; waited < milliseconds; waited += kStopPollMs) {
        Sleeper::current().sleepMs(kStopPollMs);
        if (!isRunning())
            return true;
    }
    return false;
}

// Only sets the mark; the thread runs on until its next checkSuspend.
void TSafeThread::markForSuspend()
{
    {
        Locked hold(m_lock);
        m_suspendMarked = true;
    }
    logEvent("Mark thread for suspending: id=%x, instance=%x\n");
    char line[64];
    std::snprintf(line, sizeof line, "TSafeThread %x: Marked for suspending\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    AlertSink::current().logLine(line);
}

void TSafeThread::resume()
{
    {
        Locked hold(m_lock);
        m_suspendMarked = false;
        pthread_cond_broadcast(&m_resumed);
    }
    logEvent("Thread Resumed: id=%x, instance=%x\n");
}

bool TSafeThread::suspendMarked() const
{
    Locked hold(m_lock);
    return m_suspendMarked;
}

void TSafeThread::checkSuspend()
{
    Locked hold(m_lock);
    if (!m_suspendMarked || m_stopRequested)
        return;
    // The log call runs without the lock, so other threads can still reach the flags meanwhile. A
    // resume or stop arriving in that gap is not lost, because the loop tests both flags again
    // under the lock before it waits.
    pthread_mutex_unlock(&m_lock);
    logEvent("Thread Suspended: id=%x, instance=%x\n");
    pthread_mutex_lock(&m_lock);
    // A stop request ends the suspension too: the thread must reach its end.
    while (m_suspendMarked && !m_stopRequested)
        pthread_cond_wait(&m_resumed, &m_lock);
}

} // namespace host
