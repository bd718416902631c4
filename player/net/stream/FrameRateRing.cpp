/*
 * Keeps frame times in a ring and derives a rate from their smallest and largest; turns without a
 * frame let that rate sink until a stall resets it.
 */
#include "player/net/stream/FrameRateRing.h"

#include <algorithm>

namespace coreplayer {

void FrameRateRing::countFrame(bool withFrame, uint32_t now, bool logging)
{
    if (withFrame) {
        ++m_counter;
        m_times[m_counter & (kFrames - 1)] = now;
        if (m_counter < kFrames)
            return;
        m_smallest = *std::min_element(m_times.begin(), m_times.end());
        m_largest = *std::max_element(m_times.begin(), m_times.end());
        // Sixteen frames span fifteen intervals.
        const uint32_t span = m_largest - m_smallest;
        // Sixteen frames 40 ms apart span 600 ms: 15000 / 600 = 25 frames per second.
        m_rate = span == 0 ? 0 : 15000.0 / double(span);
        if (logging) {
            m_logSum += m_rate;
            ++m_logCount;
        }
        return;
    }
    if (m_counter < kFrames)
        return;
    if (now - m_largest < kStallMs) {
        // Counts now as a seventeenth frame, hence sixteen intervals: 1000 ms after the oldest
        // frame the rate is down to 16.
        const uint32_t span = now - m_smallest;
        m_rate = span == 0 ? m_rate : 16000.0 / double(span);
    } else {
        m_rate = 0;
        m_counter = 0;
    }
}

void FrameRateRing::clear()
{
    m_times.fill(0);
    m_counter = 0;
    m_smallest = 0;
    m_largest = 0;
    m_rate = 0;
}

void FrameRateRing::clearLogSums()
{
    m_logSum = 0;
    m_logCount = 0;
}

} // namespace coreplayer
