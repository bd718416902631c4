#include "player/net/rtmfp/base/Timer.h"

namespace coreplayer::rtmfp {

bool Timer::setFireTime(uint64_t fireTime)
{
    if (cancelled())
        return false;
    TimerQueue* queue = m_owner;
    if (!queue) {
        m_fireTime = fireTime;
        return true;
    }
    retain();
    queue->remove(this);
    m_fireTime = fireTime;
    const bool added = queue->add(this);
    m_flags |= kRescheduled;
    release();
    return added;
}

void Timer::cancel()
{
    m_flags |= kCancelled;
    if (m_owner)
        m_owner->remove(this);
}

bool Timer::rescheduleIn(uint32_t delay) { return m_owner && schedule(m_owner, this, delay); }

bool Timer::fire(uint32_t now)
{
    if (cancelled() || isBefore(now, uint32_t(m_fireTime)))
        return false;
    m_flags &= uint8_t(~kRescheduled);
    onFire(now);
    if (m_period >= 1 && !(m_flags & (kCancelled | kRescheduled))) {
        while (!isBefore(now, uint32_t(m_fireTime)))
            m_fireTime += uint64_t(m_period);
        if (TimerQueue* queue = m_owner) {
            m_owner = nullptr;
            if (queue->add(this))
                m_owner = queue;
        }
    }
    return true;
}

CallbackTimer::CallbackTimer(Callback callback, RefObject* context, bool ownsContext)
    : m_callback(callback), m_context(context), m_ownsContext(ownsContext)
{
    if (m_ownsContext)
        retainIfSet(m_context);
}

CallbackTimer::~CallbackTimer()
{
    if (m_ownsContext)
        releaseIfSet(m_context);
}

void CallbackTimer::onFire(uint32_t now)
{
    if (m_callback)
        m_callback(this, now, m_context);
}

bool schedule(TimerQueue* queue, Timer* timer, uint32_t delay)
{
    if (!timer || (timer->m_owner && timer->m_owner != queue))
        return false;
    if (!timer->setFireTime(uint64_t(uint32_t(queue->now() + delay))))
        return false;
    if (timer->m_owner)
        return true;
    if (!queue->add(timer))
        return false;
    timer->m_owner = queue;
    return true;
}

bool schedulePeriodic(TimerQueue* queue, Timer* timer, uint32_t delay, int32_t period)
{
    if (!timer || period < 0 || timer->cancelled())
        return false;
    timer->m_period = period;
    return schedule(queue, timer, delay);
}

int32_t fireDue(TimerQueue* queue)
{
    const uint32_t now = queue->now();
    int32_t fired = 0;
    while (Timer* timer = queue->first()) {
        if (isBefore(now, uint32_t(timer->fireTime())))
            break;
        timer->retain();
        queue->popFirst();
        timer->fire(now);
        ++fired;
        timer->release();
    }
    return fired;
}

uint32_t timeToNext(TimerQueue* queue, uint32_t cap)
{
    const Timer* timer = queue->first();
    if (!timer)
        return cap;
    const int32_t left = int32_t(uint32_t(timer->fireTime()) - queue->now());
    if (left <= 0)
        return 0;
    return int32_t(cap) < left ? cap : uint32_t(left);
}

bool nextFireTime(TimerQueue* queue, uint64_t* fireTime)
{
    const Timer* timer = queue->first();
    if (!timer)
        return false;
    *fireTime = timer->fireTime();
    return true;
}

} // namespace coreplayer::rtmfp
