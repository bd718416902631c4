#pragma once

// The VM's own thread object: a runnable on a platform thread, with a name and join.

#include "vm/gc/RecursiveMonitor.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace TVgc {

class VmRunnable {
public:
    // The thread's body.
    virtual void run() = 0;

protected:
    ~VmRunnable() = default;
};

class VmThread {
public:
    enum State : int32_t {
        kNotStarted = 0,
        kRunning = 1,
        kFinished = 2,
    };

    static constexpr size_t kDefaultStackSize = 0x200000;

    // Named "Thread-N", N counting the thread objects of the process from 1.
    explicit VmThread(VmRunnable* runnable);
    // Waits for a started thread to finish and for every joiner to leave.
    virtual ~VmThread();
    VmThread(const VmThread&) = delete;
    VmThread& operator=(const VmThread&) = delete;

    // The thread object keeps its own copy.
    void setName(const char* name);
    const char* name() const { return m_name; }

    // Starts with a 2 MiB stack. False when the thread was already started or
    // the platform refused to create it.
    bool start();
    bool start(const pthread_attr_t* attributes);

    // Returns once the body has finished.
    void join();

    State state() const { return static_cast<State>(m_state.load(std::memory_order_acquire)); }
    // Threads waiting in join.
    int32_t joinerCount() const { return m_joiners.load(std::memory_order_acquire); }

    // The thread object of the calling thread; null on a thread the VM did not start.
    static VmThread* current();

private:
    static void* entry(void* argument);
    void finish();

    VmRunnable* m_runnable;
    pthread_t m_thread{};
    std::atomic<int32_t> m_state{kNotStarted};
    RecursiveMonitor m_monitor;
    char* m_name = nullptr;
    std::atomic<int32_t> m_joiners{0};
};

} // namespace TVgc
