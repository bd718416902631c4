#pragma once

// The player's timer entry of a running script Timer. It always repeats;
// the timer's script half counts the firings and stops it. While it runs it
// keeps its timer reachable, so that a timer nobody else refers to goes on
// firing until it is stopped.

#include "player/core/player/IntervalTimer.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
class SecurityContext;
}

namespace coreplayer::api {

class TimerObject;

class ScriptTimerEntry final : public TVgc::GCRoot, public IntervalTimer {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    ScriptTimerEntry(CorePlayer& player, TimerObject* timer, PlayerMovie* owner, SecurityContext* ownerContext,
                     double intervalMs);
    ~ScriptTimerEntry() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // Runs the timer's tick; a script error is reported against the timer.
    void fire() override;

    TimerObject* timer() const { return m_timer; }
    SecurityContext* ownerContext() const { return m_ownerContext; }
    // The timer stopped or went: the entry fires no more, lets the timer go
    // and waits for the list to delete it.
    void detach();
    // The same from the timer's finalizer, which must not count references.
    void timerFinalized();

private:
    TimerObject* m_timer = nullptr;
    SecurityContext* m_ownerContext;
};

} // namespace coreplayer::api
