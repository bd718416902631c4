#include "host/thread/TSafeThread.h"

#include "host/thread/MonotonicWait.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace host {

namespace {

// The kernel keeps 15 bytes of a thread's name.
constexpr size_t kSystemNameBytes = 16;

std::atomic<TSafeThread::LogHook> g_logHook{nullptr};
std::atomic<TSafeThread::EntryGuard> g_entryGuard{nullptr};

class Locked {
public:
    explicit Locked(pthread_mutex_t& lock) : m_lock(lock) { pthread_mutex_lock(&m_lock); }
    ~Locked() { pthread_mutex_unlock(&m_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pthread_mutex_t& m_lock;
};

void reportFailure(const char* call, int error)
{
    std::fprintf(stderr, "%s: %s\n", call, std::strerror(error));
}

unsigned shortId(const void* pointer)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

void writeLine(const char* line)
{
    if (const TSafeThread::LogHook hook = g_logHook.load(std::memory_order_acquire))
        hook(TSafeThread::kLogCategory, line);
}

} // namespace

void TSafeThread::installLogHook(LogHook hook)
{
    g_logHook.store(hook, std::memory_order_release);
}

void TSafeThread::installEntryGuard(EntryGuard guard)
{
    g_entryGuard.store(guard, std::memory_order_release);
}

TSafeThread::TSafeThread(int32_t kind) : m_kind(kind)
{
    initMonotonicCondition(&m_ended);
}

// The thread uses the lock, the conditions and the owner's data until its
// entry has returned, so nothing goes before that, however long it takes.
TSafeThread::~TSafeThread()
{
    if (!stopAndWait(kDestroyStopWaitMs)) {
        std::fprintf(stderr, "TSafeThread %x: still running %u ms after its stop request; waiting for its end\n",
                     shortId(this), kDestroyStopWaitMs);
        waitForEnd();
    }
    pthread_cond_destroy(&m_ended);
    pthread_cond_destroy(&m_resumed);
    pthread_mutex_destroy(&m_suspendLock);
    pthread_mutex_destroy(&m_lock);
}

void TSafeThread::waitForEnd()
{
    Locked hold(m_lock);
    while (m_running)
        pthread_cond_wait(&m_ended, &m_lock);
}

void TSafeThread::logEvent(const char* format, pthread_t id)
{
    if (!g_logHook.load(std::memory_order_acquire))
        return;
    char line[128];
    std::snprintf(line, sizeof line, format, shortId(reinterpret_cast<const void*>(id)), shortId(this));
    writeLine(line);
}

bool TSafeThread::start(Entry entry, void* data, int32_t priority, const char* name, ThreadRegistry* registry)
{
    Locked hold(m_lock);
    logEvent("Thread Start: id=%x, instance=%x\n", pthread_self());
    // A second thread on this object would share its flags with the first.
    if (m_running || m_stopRequested)
        return false;
    m_entry = entry;
    m_data = data;
    m_priority = priority;
    m_registry = registry;
    if (m_registry)
        m_registry->add(this);
    m_name = name ? name : "";
    if (!createThread()) {
        if (m_registry)
            m_registry->remove(this);
        m_registry = nullptr;
        return false;
    }
    // The lock is held until here, so the thread's own clearing of the flag
    // always comes after this.
    m_running = true;
    return true;
}

bool TSafeThread::createThread()
{
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (error == 0)
            error = pthread_create(&m_handle, &attributes, &TSafeThread::threadMain, this);
        pthread_attr_destroy(&attributes);
    }
    if (error != 0)
        reportFailure("pthread_create", error);
    return error == 0;
}

void* TSafeThread::threadMain(void* self)
{
    auto* thread = static_cast<TSafeThread*>(self);
    thread->nameThread();
    if (thread->m_priority == kRaisedPriority)
        thread->raisePriority();
    // An out-of-memory abort inside the entry ends up here like a return.
    if (const EntryGuard guard = g_entryGuard.load(std::memory_order_acquire))
        guard(&TSafeThread::runEntry, thread);
    else
        runEntry(thread);
    thread->finish();
    return nullptr;
}

void TSafeThread::runEntry(void* self)
{
    auto* thread = static_cast<TSafeThread*>(self);
    thread->m_entry(*thread, thread->m_data);
}

void TSafeThread::nameThread()
{
    if (m_name.empty())
        return;
    char shortName[kSystemNameBytes];
    std::snprintf(shortName, sizeof shortName, "%s", m_name.c_str());
    if (const int error = pthread_setname_np(pthread_self(), shortName))
        reportFailure("pthread_setname_np", error);
}

// The highest fixed precedence, taken by the new thread itself. Without the
// privilege for it the system refuses, and the thread runs time-shared.
void TSafeThread::raisePriority()
{
    sched_param precedence{};
    precedence.sched_priority = sched_get_priority_max(SCHED_RR);
    const int error = pthread_setschedparam(pthread_self(), SCHED_RR, &precedence);
    if (error != 0 && error != EPERM)
        reportFailure("thread_policy_set", error);
}

void TSafeThread::finish()
{
    // Leaving the registry comes first: once the flag is down the thread may
    // be started again, into the same registry, or the object deleted.
    if (m_registry)
        m_registry->remove(this);
    Locked hold(m_lock);
    m_running = false;
    m_stopRequested = false;
    pthread_cond_broadcast(&m_ended);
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
    {
        Locked hold(m_lock);
        if (!m_running)
            return;
        m_stopRequested = true;
    }
    wakeSuspended();
}

void TSafeThread::wakeSuspended()
{
    Locked hold(m_suspendLock);
    pthread_cond_broadcast(&m_resumed);
}

bool TSafeThread::stopAndWait(uint32_t milliseconds)
{
    if (!isRunning())
        return true;
    requestStop();
    const timespec deadline = monotonicDeadlineAfter(milliseconds);
    Locked hold(m_lock);
    // A wait that fails ends the waiting as the time-out does.
    while (m_running && pthread_cond_timedwait(&m_ended, &m_lock, &deadline) == 0) {
    }
    return !m_running;
}

void TSafeThread::markForSuspend()
{
    {
        Locked hold(m_suspendLock);
        m_suspendMarked = true;
    }
    logEvent("Mark thread for suspending: id=%x, instance=%x\n", m_handle);
    char line[64];
    std::snprintf(line, sizeof line, "TSafeThread %x: Marked for suspending\n", shortId(this));
    writeLine(line);
}

void TSafeThread::resume()
{
    {
        Locked hold(m_suspendLock);
        m_suspendMarked = false;
        pthread_cond_broadcast(&m_resumed);
    }
    logEvent("Thread Resumed: id=%x, instance=%x\n", m_handle);
}

bool TSafeThread::suspendMarked() const
{
    Locked hold(m_suspendLock);
    return m_suspendMarked;
}

void TSafeThread::checkSuspend()
{
    if (!suspendMarked() || isStopRequested())
        return;
    logEvent("Thread Suspended: id=%x, instance=%x\n", m_handle);
    Locked hold(m_suspendLock);
    // A stop request ends the suspension too: the thread must reach its end.
    while (m_suspendMarked && !isStopRequested())
        pthread_cond_wait(&m_resumed, &m_suspendLock);
}

} // namespace host
