#pragma once

#include <atomic>

namespace TVgc {

// A lock for critical sections of a few instructions (allocator free lists,
// counters). Waiters spin without yielding: nothing held under it may block.
class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        while (m_held.exchange(true, std::memory_order_acquire)) {
            while (m_held.load(std::memory_order_relaxed))
                pause();
        }
    }

    bool tryLock() { return !m_held.exchange(true, std::memory_order_acquire); }

    void unlock() { m_held.store(false, std::memory_order_release); }

    bool isHeld() const { return m_held.load(std::memory_order_relaxed); }

    // Holds the lock for the lifetime of a scope.
    class Holder {
    public:
        explicit Holder(SpinLock& lock) : m_lock(lock) { m_lock.lock(); }
        ~Holder() { m_lock.unlock(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        SpinLock& m_lock;
    };

private:
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    std::atomic<bool> m_held{false};
};

} // namespace TVgc
