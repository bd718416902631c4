#pragma once

// A recursive mutex with a condition variable. Its lock and its waits are
// safepoint-aware: a thread blocked on them never holds up a safepoint.

#include <pthread.h>

#include <cstdint>

namespace TVgc {

class RecursiveMonitor {
public:
    // Stops the process when the platform cannot create the mutex or the
    // condition: the threads and safepoints built on a monitor cannot run unguarded.
    RecursiveMonitor();
    virtual ~RecursiveMonitor();
    RecursiveMonitor(const RecursiveMonitor&) = delete;
    RecursiveMonitor& operator=(const RecursiveMonitor&) = delete;

    void lock();
    void unlock();

    // The caller holds the monitor.
    void wait();
    // Waits at most the given time; true when the time ran out.
    bool waitFor(uint32_t milliseconds);
    void notify();
    void notifyAll();

    pthread_mutex_t* mutex() { return &m_mutex; }
    pthread_cond_t* condition() { return &m_condition; }

    // Holds the monitor for a scope.
    class Locker {
    public:
        explicit Locker(RecursiveMonitor& monitor) : m_monitor(monitor) { m_monitor.lock(); }
        ~Locker() { m_monitor.unlock(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        RecursiveMonitor& m_monitor;
    };

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
};

} // namespace TVgc
