/*
 * Measures how far messages arrive behind the pace their timestamps set, and turns that into a
 * queue length in milliseconds. noteArrival widens the spread of the current slot and moves round
 * the ring as audio accumulates; closeBurst banks the spread so that a pause in the talk does not
 * count as lateness. estimate weighs the finished slots and leaves out the one still filling.
 */
#include "player/media/live/JitterEstimator.h"

#include <algorithm>
#include <limits>

namespace coreplayer {

namespace {
constexpr double kFresh = std::numeric_limits<double>::infinity();
// Weights of the slots from the oldest to the newest, each the sum of the
// two before.
constexpr int32_t kWeights[JitterEstimator::kSlots - 1] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987};
constexpr double kWeightSum = 2582.0;
} // namespace

bool JitterEstimator::fresh(const Slot& slot)
{
    return slot.first == kFresh;
}

void JitterEstimator::makeFresh(Slot& slot, bool keepCarried)
{
    slot.first = kFresh;
    slot.highest = 0;
    if (!keepCarried)
        slot.carried = 0;
}

void JitterEstimator::reset()
{
    m_index = 0;
    m_accumulatedMs = 0;
    for (Slot& slot : m_slots)
        makeFresh(slot, false);
}

void JitterEstimator::noteArrival(int32_t nowMs, uint32_t timestamp, int32_t durationMs)
{
    // The added constant cancels out, since offsets are used only as differences within a slot.
    const double offset = double(nowMs) - double(timestamp) + 4294967295.0;
    Slot& slot = m_slots[m_index];
    if (fresh(slot)) {
        slot.first = offset;
        slot.highest = offset;
    } else {
        slot.highest = std::max(slot.highest, offset);
        if (slot.highest - slot.first + slot.carried > 2147483647.0) {
            m_accumulatedMs = 0;
            makeFresh(slot, false);
        }
    }
    m_accumulatedMs += std::max(durationMs, 0);
    if (m_accumulatedMs > kSlotSpanMs) {
        m_index = (m_index + 1) % kSlots;
        m_accumulatedMs = 0;
        makeFresh(m_slots[m_index], false);
    }
}

void JitterEstimator::closeBurst()
{
    Slot& slot = m_slots[m_index];
    if (!fresh(slot))
        slot.carried += slot.highest - slot.first;
    makeFresh(slot, true);
}

void JitterEstimator::resetSlot()
{
    makeFresh(m_slots[m_index], false);
    m_accumulatedMs = 0;
}

int32_t JitterEstimator::estimate() const
{
    double sum = 0;
    for (int32_t i = 0; i < kSlots - 1; ++i) {
        const Slot& slot = m_slots[(m_index + 1 + i) % kSlots];
        // Unused slots count as the minimum. If only the newest finished slot has a spread, of 500
        // ms, the result is (500 * 987 + 120 * 1595) / 2582, or 265 ms.
        const double value = fresh(slot) ? kMinimumMs : std::max<double>(kMinimumMs, slot.highest - slot.first + slot.carried);
        sum += value * kWeights[i];
    }
    return int32_t(std::clamp(sum / kWeightSum, double(kMinimumMs), double(kMaximumMs)));
}

} // namespace coreplayer
