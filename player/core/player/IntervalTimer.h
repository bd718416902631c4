#pragma once

// One timed callback of a player: the older engine's intervals and timeouts,
// the script Timer class and the device services that poll. The manager
// fires it from the frame loop; a timer faster than the movie's frames also
// fires between frames, its phase kept on the 60 Hz display grid so that
// its firings stay evenly spaced.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class PlayerMovie;

class IntervalTimer {
public:
    static constexpr int32_t kPatternLength = 32;
    static constexpr double kGridMs = 16.666666666666668;

    // Scheduled at once, from the player's clock.
    IntervalTimer(CorePlayer& player, double intervalMs, bool repeat, const PlayerMovie* ownerMovie);
    virtual ~IntervalTimer() = default;
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    virtual void fire() = 0;
    // May mark the timer done (its target went away) before its due test.
    virtual void beforeDispatch() {}
    // The debugger let the player go after it halted inside this timer's callback.
    virtual void restart() {}
    // The movie that made the timer is unloading.
    virtual void cancel() {}

    // Moves the timer to its next firing; the first call starts its schedule now.
    void schedule();
    double nextFireTime() const;
    // The interval, raised to one display period when the player limits fast timers.
    double effectiveInterval() const;
    bool isFastAt(double frameIntervalMs) const { return effectiveInterval() < frameIntervalMs; }

    double interval() const { return m_interval; }
    bool repeats() const { return m_repeat; }
    bool done() const { return m_done; }
    void setDone();
    const PlayerMovie* ownerMovie() const { return m_ownerMovie; }
    CorePlayer& player() const { return m_player; }
    double baseTime() const { return m_baseTime; }
    double alignedFireTime() const { return m_alignedFireTime; }
    bool firesWithFrame() const { return m_firesWithFrame; }
    bool scheduled() const { return m_scheduled; }
    // 1 where the timer fires on that tick of the 60 Hz grid, for the next 32 ticks.
    uint8_t patternAt(int32_t tick) const { return m_pattern[tick]; }
    int32_t creationGeneration() const { return m_creationGeneration; }
    // The manager took the timer under this id; 0 before.
    int32_t id() const { return m_id; }
    void setAdded(int32_t id, int32_t generation)
    {
        m_id = id;
        m_creationGeneration = generation;
    }

private:
    void buildPattern();
    void alignToGrid();

    CorePlayer& m_player;
    double m_interval;
    const PlayerMovie* m_ownerMovie;
    double m_baseTime = 0;
    double m_alignedFireTime = 0;
    int32_t m_creationGeneration = 0;
    int32_t m_id = 0;
    bool m_repeat;
    bool m_done = false;
    bool m_firesWithFrame = false;
    bool m_scheduled = false;
    uint8_t m_pattern[kPatternLength] = {};
};

} // namespace coreplayer
