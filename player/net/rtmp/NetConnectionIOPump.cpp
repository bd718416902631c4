#include "player/net/rtmp/NetConnectionIO.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace coreplayer {

PumpBudget computePumpBudget(uint32_t now, uint32_t lastFlush, uint32_t averageMs, uint32_t rate)
{
    const uint32_t since = now - lastFlush;
    if (lastFlush + 1 < now && now < lastFlush + 80 && since + averageMs >= 12)
        averageMs = (since + averageMs) / 2;
    PumpBudget budget;
    budget.averageMs = averageMs;
    budget.bytes = std::max(uint64_t(since) * rate / 1000, uint64_t(averageMs) * rate / 1000);
    return budget;
}

void NetConnectionIO::writePump()
{
    while (isOpen()) {
        if (const uint32_t wait = pumpPass(m_clock.nowMs()))
            m_wake.wait(wait);
        if (m_wroteData) {
            m_wroteData = false;
            sched_yield();
        }
    }
    m_writer.reset();
    if (RtmpTransport* transport = m_transport.get())
        transport->finish();
}

uint32_t NetConnectionIO::pumpPass(uint32_t now)
{
    const PumpBudget budget = computePumpBudget(now, m_lastFlush, m_averageInterval, m_writer.peerBandwidth());
    m_averageInterval = budget.averageMs;
    if (budget.bytes >= kMinimumBudget) {
        while (m_buffered < m_chunkLimit) {
            bool progress = false;
            if (MediaMessage* sent = m_writer.writePump(progress))
                sent->release();
            if (!progress || uint64_t(m_buffered) > budget.bytes)
                break;
        }
    }
    if (m_buffered > 0) {
        m_lastFlush = now;
        const int64_t flushed = m_buffered;
        if (!flushWriteBuffer())
            setCloseReason(1);
        return budget.bytes <= uint64_t(flushed) ? kShortWaitMs : 0;
    }
    if (m_pollDue.exchange(false)) {
        RtmpTransport* transport = m_transport.get();
        if (!transport || transport->idle() < 0)
            setCloseReason(1);
    }
    // Nothing to send: a budget too small to write looks again soon; else
    // only a wake-up (or the close reason's regular look) moves the pump.
    return budget.bytes < kMinimumBudget ? kShortWaitMs : kLongestWaitMs;
}

bool NetConnectionIO::flushWriteBuffer()
{
    m_wroteData = true;
    int64_t written = 0;
    while (written < m_buffered) {
        const int32_t n = transportWrite(m_writeBuffer + written, int32_t(m_buffered - written));
        if (n < 0)
            return false;
        written += n;
        if (n > 0)
            continue;
        // A transport that takes nothing now is asked again after a pause,
        // and a close meanwhile ends the wait instead of the connection's
        // threads waiting on a peer that no longer reads.
        if (!isOpen())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    m_buffered = 0;
    return true;
}

} // namespace coreplayer
