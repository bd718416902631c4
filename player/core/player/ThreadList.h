#pragma once

// One of the player's registries of platform threads. Adding and removing
// run under the list's mutex; contains reads without it (the GPU code asks
// from any thread), so the count and the entries are atomics.

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "host/thread/TSafeThread.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class ThreadList : public host::ThreadRegistry {
public:
    static constexpr uint32_t kRoom = 32;
    static constexpr uint32_t kMaxThreads = 31;

    // A full list (31 threads) stays unchanged; the thread still runs.
    void add(host::TSafeThread* thread) override;
    void remove(host::TSafeThread* thread) override;
    bool contains(pthread_t handle) const;

    uint32_t count() const { return m_count.load(std::memory_order_acquire); }
    host::TSafeThread* at(uint32_t index) const { return m_threads[index].load(std::memory_order_acquire); }
    TVgc::TMutex& mutex() { return m_mutex; }

private:
    std::atomic<host::TSafeThread*> m_threads[kRoom] = {};
    std::atomic<uint32_t> m_count{0};
    TVgc::TMutex m_mutex;
};

} // namespace coreplayer
