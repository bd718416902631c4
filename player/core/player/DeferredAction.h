#pragma once

// Work the debugger's halt put off: it runs, in the order it was queued,
// when the debugger lets the player go, or is dropped when the session
// ended meanwhile. The older engine's deferred calls join with that engine.

#include <cstdint>

namespace coreplayer {

class IntervalTimer;

class DeferredAction {
public:
    enum Kind : int32_t { kCall = 0, kTimerCompletion = 1 };

    virtual ~DeferredAction() = default;
    Kind kind() const { return m_kind; }
    bool done() const { return m_done; }
    void setDone() { m_done = true; }
    virtual void run() = 0;
    // The timer whose callback this action completes; null for other kinds.
    virtual const IntervalTimer* timer() const { return nullptr; }

protected:
    explicit DeferredAction(Kind kind) : m_kind(kind) {}

private:
    Kind m_kind;
    bool m_done = false;
};

// A timer's callback during which the debugger halted the player: its
// result is dropped and the timer scheduled again once the player goes on.
class TimerCompletionAction : public DeferredAction {
public:
    explicit TimerCompletionAction(IntervalTimer& timer) : DeferredAction(kTimerCompletion), m_timer(timer) {}
    void run() override;
    const IntervalTimer* timer() const override { return &m_timer; }

private:
    IntervalTimer& m_timer;
};

} // namespace coreplayer
