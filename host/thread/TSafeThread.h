#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

namespace host {

class TSafeThread;

// A list a thread joins before it is created and leaves when it ends.
class ThreadRegistry {
public:
    virtual ~ThreadRegistry() = default;
    virtual void add(TSafeThread* thread) = 0;
    virtual void remove(TSafeThread* thread) = 0;
};

// A detached platform thread with a stop request and a suspend mark that
// the thread honours at its safe points (checkSuspend). It may be started
// again once its entry has returned. Its object outlives the thread: the
// destructor waits for the thread's end however long the entry takes to
// see the stop request, since the thread still uses the object and the
// owner's data until then.
class TSafeThread {
public:
    using Entry = void (*)(TSafeThread& thread, void* data);
    // Writes one line of a diagnostic log category; the shell installs one
    // into its category logs.
    using LogHook = void (*)(int32_t category, const char* line);
    // Runs body(context) inside the page heap's entry guard; false when the
    // heap refused the thread or an out-of-memory abort unwound the body.
    using EntryGuard = bool (*)(void (*body)(void* context), void* context);

    static constexpr int32_t kRaisedPriority = 2;
    static constexpr uint32_t kDestroyStopWaitMs = 2000;
    // The category of the player's life events, where the thread lines go.
    static constexpr int32_t kLogCategory = 2;

    static void installLogHook(LogHook hook);
    static void installEntryGuard(EntryGuard guard);

    explicit TSafeThread(int32_t kind);
    ~TSafeThread();
    TSafeThread(const TSafeThread&) = delete;
    TSafeThread& operator=(const TSafeThread&) = delete;

    // False when the thread could not be created, when a stop request is
    // pending or while the thread still runs; it is then not registered.
    bool start(Entry entry, void* data, int32_t priority, const char* name, ThreadRegistry* registry);
    bool isRunning() const;
    bool isStopRequested() const;
    // Asks a running thread to stop; a thread that does not run ignores it.
    void requestStop();
    // True when the thread does not run or has ended within the time, on
    // the monotonic clock (a virtual clock does not hurry a real thread).
    bool stopAndWait(uint32_t milliseconds);

    void markForSuspend();
    void resume();
    // On the thread itself: blocks while the thread is marked.
    void checkSuspend();
    bool suspendMarked() const;

    int32_t kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    pthread_t nativeHandle() const { return m_handle; }

private:
    static void* threadMain(void* self);
    static void runEntry(void* self);
    void raisePriority();
    void nameThread();
    void finish();
    void waitForEnd();
    bool createThread();
    void logEvent(const char* format, pthread_t id);
    void wakeSuspended();

    int32_t m_kind;
    std::string m_name;
    Entry m_entry = nullptr;
    void* m_data = nullptr;
    int32_t m_priority = 0;
    ThreadRegistry* m_registry = nullptr;
    pthread_t m_handle{};
    // Guards running and the stop request; taken before the registry's lock.
    mutable pthread_mutex_t m_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_ended = PTHREAD_COND_INITIALIZER;
    // Guards the suspend mark alone: the player marks and resumes threads
    // while it holds its thread list's lock, after this object's lock.
    mutable pthread_mutex_t m_suspendLock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_resumed = PTHREAD_COND_INITIALIZER;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_suspendMarked = false;
};

} // namespace host
