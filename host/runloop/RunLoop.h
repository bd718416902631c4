#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

// The main thread's run loop: repeating timers, one wake-up that any thread
// may ask for and that stays pending at most once until it runs, and work
// that any thread posts to run once at the loop's next turn.
class RunLoop {
public:
    using Callback = void (*)(void* context);

    virtual ~RunLoop() = default;

    // A repeating timer; its id, or 0 when the system refused one.
    virtual int32_t addTimer(uint32_t intervalMs, Callback callback, void* context) = 0;
    virtual void removeTimer(int32_t id) = 0;
    virtual int32_t timerCount() const = 0;

    void setWakeHandler(Callback callback, void* context)
    {
        m_wakeHandler = callback;
        m_wakeContext = context;
    }
    // Any thread. True when this call made the wake-up pending; false when it
    // already was (or the loop could not be signalled).
    virtual bool wake() = 0;
    // Any thread: the callback runs once on the loop's thread at its next
    // turn, after those posted before it and before the wake-up's handler.
    void post(Callback callback, void* context);

    // Runs the pending wake-up and the due timers, waiting at most timeoutMs
    // for one (-1: no limit). False when the wait itself failed.
    virtual bool runOnce(int32_t timeoutMs) = 0;

    // The main thread's loop: the kernel-driven one unless one was installed.
    static RunLoop& main();
    // A loop that outlives its use; null brings the kernel-driven one back.
    static void installMain(RunLoop* loop);

protected:
    // The posted work first, then the handler.
    void runWakeHandler();

private:
    struct Posted {
        Callback callback;
        void* context;
    };

    std::mutex m_postedLock;
    std::vector<Posted> m_posted;
    Callback m_wakeHandler = nullptr;
    void* m_wakeContext = nullptr;
};

} // namespace host
