/*
 * Keeps a packed array of thread pointers that writers change under the mutex while contains scans
 * it without locking. Entries 0 to count - 1 are in use, and the count's release store pairs with
 * the acquire load in contains to publish them.
 */
#include "player/core/player/ThreadList.h"

#include "player/core/util/ScopedLock.h"

namespace coreplayer {

void ThreadList::add(host::TSafeThread* thread)
{
    ScopedLock hold(m_mutex);
    const uint32_t n = m_count.load(std::memory_order_relaxed);
    if (n == kMaxThreads)
        return;
    // The entry is in place before the count lets readers see it.
    m_threads[n].store(thread, std::memory_order_release);
    m_count.store(n + 1, std::memory_order_release);
}

void ThreadList::remove(host::TSafeThread* thread)
{
    ScopedLock hold(m_mutex);
    const uint32_t n = m_count.load(std::memory_order_relaxed);
    // Only the first match goes, so a thread added twice needs two removals. Later entries move
    // down one place, which keeps the order of adding.
    for (uint32_t i = 0; i < n; ++i) {
        if (m_threads[i].load(std::memory_order_relaxed) != thread)
            continue;
        for (uint32_t j = i; j + 1 < n; ++j)
            m_threads[j].store(m_threads[j + 1].load(std::memory_order_relaxed), std::memory_order_release);
        m_count.store(n - 1, std::memory_order_release);
        // Cleared after the count drops: a reader still using the old count finds null here, which
        // contains skips.
        m_threads[n - 1].store(nullptr, std::memory_order_release);
        return;
    }
}

bool ThreadList::contains(pthread_t handle) const
{
    const uint32_t n = m_count.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < n && i < kRoom; ++i) {
        const host::TSafeThread* thread = m_threads[i].load(std::memory_order_acquire);
        if (thread && pthread_equal(thread->nativeHandle(), handle))
            return true;
    }
    return false;
}

} // namespace coreplayer
