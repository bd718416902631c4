#pragma once

// The scheduler of a player's timers. The frame loop fires every due timer
// once per frame advance and, between frames, the timers faster than the
// movie's frames. Timers are kept in id order, which is their firing order;
// ids start at 1 and are never reused. Done timers stay until the purge
// that follows a frame dispatch, so a callback never frees a timer that a
// dispatch is walking.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

class CorePlayer;
class IntervalTimer;
class PlayerMovie;

class IntervalMgr {
public:
    explicit IntervalMgr(CorePlayer& player) : m_player(player) {}
    ~IntervalMgr();
    IntervalMgr(const IntervalMgr&) = delete;
    IntervalMgr& operator=(const IntervalMgr&) = delete;

    // Takes the timer and answers its id; 0 when no id is left, the timer
    // then deleted.
    int32_t add(IntervalTimer* timer);
    // Null for an id that is unknown or already purged.
    IntervalTimer* find(int32_t id) const;
    // The timer stops firing; it goes at the next purge.
    void clear(int32_t id);

    void dispatchFrame();
    void dispatchFast();
    // The movie unloads: its timers are cancelled and go.
    void removeMovieTimers(const PlayerMovie* movie);
    // The player resets: every timer goes; ids go on from where they were.
    void removeAll();

    // A timer moved its schedule or stopped: the table's copies follow.
    void noteSchedule(const IntervalTimer& timer);
    void noteDone() { m_purgeNeeded = true; }

    int32_t count() const { return static_cast<int32_t>(m_timers.size()); }
    int32_t fastCount() const { return m_fastCount; }
    int32_t generation() const { return m_generation; }
    bool dispatching() const { return m_dispatching; }

private:
    enum class Mode { Frame, BetweenFrames };

    // The base plus the interval is the next time a timer fires without the
    // fast-timer limit (at or after it with the limit): kept here, beside
    // the id, the walk passes over the timers that are not due without
    // touching them.
    struct Slot {
        int32_t id;
        IntervalTimer* timer;
        double plainNextTime;
    };

    Slot* findSlot(int32_t id);

    // Whether the timer fired.
    bool dispatchOne(IntervalTimer& timer, Mode mode);
    bool addedThisGeneration(const IntervalTimer& timer) const;
    void walk(Mode mode);
    void purge();
    void destroy(IntervalTimer* timer);
    void recountFastTimers(double frameInterval);
    // Marks the frame loop's timer run around a dispatch: no nested run, no quit.
    bool beginDispatch();
    void endDispatch(bool wasDispatching);

    CorePlayer& m_player;
    std::vector<Slot> m_timers;
    int64_t m_nextId = 1;
    int32_t m_fastCount = 0;
    double m_countedInterval = 0;
    int32_t m_generation = 0;
    bool m_dispatching = false;
    bool m_busy = false;
    bool m_purgeNeeded = false;
    size_t m_walkIndex = 0;
};

} // namespace coreplayer
