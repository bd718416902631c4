#pragma once

// How much audio a live stream should keep queued: the spread of its
// arrival times against its timestamps, kept in 16 slots of about ten
// seconds of audio each, the newer slots weighing more.

#include <cstdint>

namespace coreplayer {

class JitterEstimator {
public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kSlotSpanMs = 10000;
    static constexpr int32_t kMinimumMs = 120;
    static constexpr int32_t kMaximumMs = 3000;

    JitterEstimator() { reset(); }

    void reset();
    // A message stamped timestamp of durationMs arrived at nowMs.
    void noteArrival(int32_t nowMs, uint32_t timestamp, int32_t durationMs);
    // The talk paused (an empty message or a gap): the spread so far is
    // kept and measuring starts afresh.
    void closeBurst();
    // The format changed: the current slot starts again.
    void resetSlot();
    // 120 to 3000 ms.
    int32_t estimate() const;

private:
    struct Slot {
        double first;
        double highest;
        double carried;
    };
    static bool fresh(const Slot& slot);
    static void makeFresh(Slot& slot, bool keepCarried);

    int32_t m_index = 0;
    int32_t m_accumulatedMs = 0;
    Slot m_slots[kSlots];
};

} // namespace coreplayer
