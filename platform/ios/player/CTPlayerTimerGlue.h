#pragma once

// The timers of one player and its tick: the 10 ms network timer that hands
// buffered stream data to script between frames, and a play timer that
// nothing in the shell starts (the display link drives the ticks). Once its
// timers are killed no tick of either kind runs again, whatever fires.

#include <cstdint>

#include "host/runloop/RunLoop.h"

namespace vyr {

class CTPlayer;

class CTPlayerTimerGlue {
public:
    static constexpr uint32_t kNetworkIntervalMs = 10;

    // The player outlives the glue, which it owns.
    CTPlayerTimerGlue(CTPlayer& player, host::RunLoop& loop);
    ~CTPlayerTimerGlue();
    CTPlayerTimerGlue(const CTPlayerTimerGlue&) = delete;
    CTPlayerTimerGlue& operator=(const CTPlayerTimerGlue&) = delete;

    // A running network timer is replaced, not left running unreachable.
    bool startNetworkTimer();
    void stopNetworkTimer();
    bool startPlayTimer(int32_t milliseconds);
    void stopPlayTimer();
    void killTimers();

    // One player tick inside the player's entry guard: the core's tick, the
    // stage view's didLoad after the first one that has a stage view, the
    // buffered stream data, and the tick statistics.
    void doPlay();
    // The stream data alone, while the network timer runs.
    void doNetwork();

    bool networkTimerRunning() const { return m_networkTimer != 0; }
    bool playTimerRunning() const { return m_playTimer != 0; }
    bool timersKilled() const { return m_didKillTimers; }
    // The ticks after the first, and the milliseconds between them.
    int32_t doPlayInvocations() const { return m_doPlayInvocations; }
    double doPlayIntervalSum() const { return m_doPlayIntervalSum; }

private:
    static void onPlayTimer(void* self);
    static void onNetworkTimer(void* self);
    void runTick();

    CTPlayer& m_player;
    host::RunLoop& m_loop;
    int32_t m_playTimer = 0;
    int32_t m_networkTimer = 0;
    bool m_didKillTimers = false;
    int32_t m_lastDoPlayTimerStamp = 0;
    double m_doPlayIntervalSum = 0;
    int32_t m_doPlayInvocations = 0;
};

} // namespace vyr
