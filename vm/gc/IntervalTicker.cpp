/*
 * Runs a thread that alternates between sleeping and raising the caller's flag. The atomic flag
 * pointer doubles as the stop signal: stop() clears it, joins the thread and only then frees the
 * ticker.
 */
#include "vm/gc/IntervalTicker.h"

#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"

#include <new>

namespace TVgc {

IntervalTicker::IntervalTicker(uint64_t intervalMicros, std::atomic<int32_t>* flag)
    : m_intervalMicros(intervalMicros)
    , m_flag(flag)
{
}

IntervalTicker* IntervalTicker::start(uint32_t milliseconds, std::atomic<int32_t>* flag)
{
    void* memory = systemAlloc(sizeof(IntervalTicker));
    // Widened before multiplying: 5,000,000 ms is 5,000,000,000 microseconds, too many for 32
    // bits.
    IntervalTicker* ticker = new (memory) IntervalTicker(uint64_t{milliseconds} * 1000, flag);
    if (!createThread(&ticker->m_thread, nullptr, run, ticker)) {
        ticker->release();
        return nullptr;
    }
    return ticker;
}

void IntervalTicker::stop()
{
    // Must precede the join, since the thread leaves its loop on seeing null.
    m_flag.store(nullptr, std::memory_order_release);
    if (int error = pthread_join(m_thread, nullptr)) {
        // The thread may still read the ticker, so it is left allocated.
        logMessage("ticker thread could not be joined: %d\n", error);
        return;
    }
    release();
}

void* IntervalTicker::run(void* argument)
{
    IntervalTicker* ticker = static_cast<IntervalTicker*>(argument);
    const timespec sleepTime = sleepTimeFor(ticker->m_intervalMicros);
    while (ticker->m_flag.load(std::memory_order_acquire)) {
        if (!sleepFor(sleepTime)) {
            logMessage("ticker thread stopped: nanosleep failed\n");
            break;
        }
        // Read again because stop() may have cleared the pointer during the sleep.
        if (std::atomic<int32_t>* flag = ticker->m_flag.load(std::memory_order_acquire))
            flag->store(1, std::memory_order_release);
    }
    return nullptr;
}

void IntervalTicker::release()
{
    // The object was built with placement new in system memory, so destruction and freeing are
    // separate steps.
    this->~IntervalTicker();
    systemFree(this);
}

} // namespace TVgc
