#pragma once

// A timer queue over a sorted set: by fire time (wrap-around order), equal
// stored times by address; it holds a reference to every queued timer. The
// clock belongs to the subclass.

#include "player/net/rtmfp/base/SortedSet.h"
#include "player/net/rtmfp/base/Timer.h"

namespace coreplayer::rtmfp {

class SortedTimerList : public RefObject, public TimerQueue {
public:
    SortedTimerList();
    // Queued timers are released and no longer name this queue.
    ~SortedTimerList() override;

    bool remove(Timer* timer) override;
    Timer* first() const override { return static_cast<Timer*>(m_timers.firstElement()); }
    void popFirst() override;
    bool add(Timer* timer) override;
    int32_t count() const { return m_timers.count(); }

private:
    SortedSet m_timers;
};

} // namespace coreplayer::rtmfp
