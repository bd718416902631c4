/*
 * Estimates throughput from the current window's bytes and the rate before it; unsigned
 * subtraction carries elapsed times across clock wrap-around.
 */
#include "player/net/rtmfp/RateMeter.h"

namespace coreplayer::rtmfp {

double RateMeter::rate(uint32_t now) const
{
    const double elapsed = now == m_windowStart ? 1.0 : double(now - m_windowStart);
    const double window = m_window;
    if (elapsed > 2 * window)
        return 0;
    // With a 5000 ms window, 10000 bytes and 7500 ms elapsed, half of 2000 remains: 1000 bytes per
    // second.
    if (elapsed > window)
        return (2 * window - elapsed) / window * (double(m_bytes) / window * 1000);
    return (1 - elapsed / window) * m_previousRate + elapsed / window * (double(m_bytes) / elapsed * 1000);
}

void RateMeter::add(uint64_t bytes, uint32_t now)
{
    const uint32_t elapsed = now - m_windowStart;
    if (elapsed <= m_window) {
        m_bytes += bytes;
        return;
    }
    if (elapsed <= 2 * uint64_t(m_window)) {
        // Must precede the changes to m_windowStart and m_bytes, which rate reads.
        m_previousRate = rate(now);
        m_windowStart += m_window;
    } else {
        m_previousRate = 0;
        m_windowStart = now;
    }
    m_bytes = bytes;
}

} // namespace coreplayer::rtmfp
