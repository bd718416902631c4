/*
 * Keeps the references a flow holds and measures its throughput and delivery. Samples enter
 * through recordSample(), which hands bytes to the meter and counts good and bad units for the
 * same window. The delivery ratio blends those counts with the ratio stored when the previous
 * window ended, or with the flow's own current ratio once samples stop coming.
 */
#include "player/net/rtmfp/Flow.h"

#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"

namespace coreplayer::rtmfp {

Flow::Flow(RtmfpInstance* instance, uintptr_t userContext)
    : m_instance(instance),
      m_listener(instance->defaultListener()),
      m_userContext(userContext),
      m_meter(instance->now())
{
    m_listener->retain();
}

Flow::~Flow()
{
    releaseIfSet(m_session);
    m_listener->release();
}

bool Flow::setListener(FlowListener* listener)
{
    if (!listener)
        return false;
    // Retaining first keeps the listener alive when the one already set is passed again.
    listener->retain();
    m_listener->release();
    m_listener = listener;
    return true;
}

void Flow::setSession(Session* session)
{
    retainIfSet(session);
    releaseIfSet(m_session);
    m_session = session;
}

bool Flow::farAddress(sockaddr* out, socklen_t* inOutLength) const
{
    if (!m_session || !out || !inOutLength)
        return false;
    const socklen_t needed = m_session->farAddress().sockaddrLength();
    if (needed == 0 || *inOutLength < needed)
        return false;
    return m_session->farAddress().copySockaddr(out, inOutLength);
}

double Flow::byteRate() const { return m_meter.rate(m_instance->now()); }

double Flow::deliveryRatio() const { return deliveryRatioAt(m_instance->now()); }

// Within the window the counts gain weight as it fills: 250 ms into 1000, with 3 good, 1 bad and a
// stored ratio of 1.0, gives 0.75 * 1.0 + 0.25 * 0.75 = 0.9375. In the following window the counts
// fade towards the current ratio, each weighing half at 1500 ms.
double Flow::deliveryRatioAt(uint32_t now) const
{
    const double window = m_meter.window();
    // Counting the starting instant as 1 also makes a zero window return early below, before
    // anything is divided by it.
    const double elapsed = now == m_meter.windowStart() ? 1.0 : double(now - m_meter.windowStart());
    const double current = currentDeliveryRatio();
    if (elapsed > 2 * window)
        return current;
    const double share = m_bad == 0 ? 1.0 : double(m_good) / double(m_good + m_bad);
    if (elapsed > window) {
        const double fading = (2 * window - elapsed) / window;
        return current * (1 - fading) + fading * share;
    }
    const double filled = elapsed / window;
    return m_storedRatio * (1 - filled) + filled * share;
}

void Flow::recordSample(uint64_t bytes, uint64_t good, uint64_t bad, uint32_t now)
{
    // Unsigned subtraction stays right when the clock wraps: from 0xfffffff0 to 0x10 is 32.
    const uint32_t elapsed = now - m_meter.windowStart();
    if (elapsed > m_meter.window()) {
        // Must run before the counts are reset and the meter takes the sample, since it reads both
        // as the old window left them. The 64-bit product keeps a doubled window from overflowing.
        m_storedRatio = elapsed > 2 * uint64_t(m_meter.window()) ? currentDeliveryRatio() : deliveryRatioAt(now);
        m_good = 0;
        m_bad = 0;
    }
    m_meter.add(bytes, now);
    m_totalBytes += bytes;
    m_good += good;
    m_bad += bad;
}

} // namespace coreplayer::rtmfp
