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
// the thread honours at its safe points (checkSuspend). The owner keeps the
// object alive until the thread has ended (stopAndWait).
class TSafeThread {
public:
    using Entry = void (*)(TSafeThread& thread, void* data);
    static constexpr int32_t kRaisedPriority = 2;
    static constexpr uint32_t kStopPollMs = 20;

    explicit TSafeThread(int32_t kind);
    ~TSafeThread();
    TSafeThread(const TSafeThread&) = delete;
    TSafeThread& operator=(const TSafeThread&) = delete;

    // False when the thread could not be created; it is then not registered.
    bool start(Entry entry, void* data, int32_t priority, const char* name, ThreadRegistry* registry);
    bool isRunning() const;
    bool isStopRequested() const;
    void requestStop();
    // True when the thread has ended within the time (polled every 20 ms).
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
    void finish();
    void logEvent(const char* format);

    int32_t m_kind;
    std::string m_name;
    Entry m_entry = nullptr;
    void* m_data = nullptr;
    ThreadRegistry* m_registry = nullptr;
    pthread_t m_handle{};
    mutable pthread_mutex_t m_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_resumed = PTHREAD_COND_INITIALIZER;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_suspendMarked = false;
};

} // namespace host
