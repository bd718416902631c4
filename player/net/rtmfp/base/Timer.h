#pragma once

// The library's time-driven work (retransmission, keep-alive, handshake
// repeats, group upkeep) as timers queued on a timer queue. Times are 32-bit
// counts of the queue's clock compared with wrap-around (t1 is before t2
// when t1 - t2 is negative as a signed 32-bit number), so a clock that wraps
// keeps working. A timer is idle (no owner), queued, fired (owner kept, so
// that rescheduleIn can queue it again) or cancelled for good.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class TimerQueue;

inline bool isBefore(uint32_t t1, uint32_t t2) { return int32_t(t1 - t2) < 0; }

class Timer : public RefObject {
public:
    virtual void onFire(uint32_t now) {}

    // False once cancelled. A queued timer is taken out and queued again at
    // its new time; the answer is that of the queue's add.
    bool setFireTime(uint64_t fireTime);
    // Out of its queue, and never to be scheduled again.
    void cancel();
    // False without an owner.
    bool rescheduleIn(uint32_t delay);
    // Runs onFire when due; a periodic timer that onFire neither cancelled
    // nor rescheduled moves on by whole periods past now (missed periods
    // are skipped) and goes back in its queue.
    bool fire(uint32_t now);

    uint64_t fireTime() const { return m_fireTime; }
    int32_t period() const { return m_period; }
    TimerQueue* owner() const { return m_owner; }
    bool cancelled() const { return m_flags & kCancelled; }

private:
    friend bool schedule(TimerQueue* queue, Timer* timer, uint32_t delay);
    friend bool schedulePeriodic(TimerQueue* queue, Timer* timer, uint32_t delay, int32_t period);
    friend class SortedTimerList;

    enum Flags : uint8_t { kCancelled = 1, kRescheduled = 2 };

    uint64_t m_fireTime = 0;
    int32_t m_period = 0;
    TimerQueue* m_owner = nullptr;
    uint8_t m_flags = 0;
};

// A timer that calls a function; it holds a reference to its context when
// told it owns it.
class CallbackTimer : public Timer {
public:
    using Callback = void (*)(Timer* timer, uint32_t now, RefObject* context);

    CallbackTimer(Callback callback, RefObject* context, bool ownsContext);
    ~CallbackTimer() override;

    void onFire(uint32_t now) override;

private:
    Callback m_callback;
    RefObject* m_context;
    bool m_ownsContext;
};

class TimerQueue {
public:
    virtual ~TimerQueue() = default;

    // After the front of the queue may have changed.
    virtual void changed() {}
    virtual bool remove(Timer* timer) = 0;
    virtual uint32_t now() const = 0;
    // Borrowed; null when empty.
    virtual Timer* first() const = 0;
    virtual void popFirst() = 0;
    virtual bool add(Timer* timer) = 0;
};

// False for no timer, one of another queue, or a cancelled one.
bool schedule(TimerQueue* queue, Timer* timer, uint32_t delay);
// Also false for a negative period.
bool schedulePeriodic(TimerQueue* queue, Timer* timer, uint32_t delay, int32_t period);
// The timers due at the queue's now, fired in order; the number fired.
int32_t fireDue(TimerQueue* queue);
// The time until the first timer is due, at most cap; 0 when it is due.
uint32_t timeToNext(TimerQueue* queue, uint32_t cap);
// False when the queue is empty.
bool nextFireTime(TimerQueue* queue, uint64_t* fireTime);

} // namespace coreplayer::rtmfp
