#pragma once

// The frame clock of a player: when the next frame of the main movie is due
// and how many frames a tick advances. Times are milliseconds of the
// player's timer; the schedule is kept as doubles so a 60 Hz grid does not
// drift, the tick time as the integer the timer reads.

#include <cstdint>

namespace coreplayer {

class FrameClock {
public:
    // One display-link period: no movie frame runs faster than this.
    static constexpr double kMinIntervalMs = 16.666666666666668;

    // The interval the schedule advances by: the movie's, at least one
    // display-link period; a rate of 0 (an infinite interval) or a missing
    // one falls back to that period so the schedule stays finite.
    static double pacedInterval(double movieIntervalMs);
    // The queued asynchronous work one tick may do: a third of the movie's
    // frame interval, truncated.
    static int32_t asyncBudgetMs(double movieIntervalMs);

    // The movie starts now: the schedule begins at this instant.
    void start(double nowMs);
    // A tick reads the timer; a paused player advances no frame.
    void beginTick(int32_t tickMs, bool paused);
    // Whether the tick reached the next frame's scheduled time.
    bool frameDue() const;
    // Marks this tick as the last advance and moves the schedule past the
    // frames it advances; a tick more
    // than two intervals away realigns the grid on it instead of running
    // all the frames it missed.
    void scheduleNextFrame(double movieIntervalMs);
    // Counts the frames this tick advances, the ones beyond the first as skips.
    void countFrames();
    // A render the pacing held back counts as a skipped frame.
    void countSkippedRender() { ++m_skipCount; }

    int32_t tickTime() const { return m_tickTime; }
    int32_t framesDue() const { return m_framesDue; }
    void setFramesDue(int32_t frames) { m_framesDue = frames; }
    double frameBaseTime() const { return m_frameBaseTime; }
    double nextFrameTime() const { return m_nextFrameTime; }
    int32_t lastAdvanceTime() const { return m_lastAdvanceTime; }
    int32_t advanceCount() const { return m_advanceCount; }
    int32_t skipCount() const { return m_skipCount; }

private:
    int32_t m_tickTime = 0;
    int32_t m_framesDue = 0;
    double m_frameBaseTime = 0;
    double m_nextFrameTime = 0;
    int32_t m_lastAdvanceTime = 0;
    int32_t m_advanceCount = 0;
    int32_t m_skipCount = 0;
};

} // namespace coreplayer
