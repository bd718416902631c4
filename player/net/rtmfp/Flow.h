#pragma once

// What both ends of a flow share and the handle the glue holds: the
// instance (not held: the instance holds its flows, and a flow is not used
// past its instance), the session once bound (held), the listener and the
// user's context value, and a kind label of the group code.

#include <sys/socket.h>

#include <cstdint>

#include "player/net/rtmfp/RateMeter.h"
#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class FlowListener;
class RtmfpInstance;
class Session;

class Flow : public RefObject {
public:
    Flow(RtmfpInstance* instance, uintptr_t userContext);
    ~Flow() override;

    virtual bool isOpen() const { return false; }
    virtual void close() {}
    // The flow's own share of what it sent or received that got through.
    virtual double currentDeliveryRatio() const { return 1.0; }

    RtmfpInstance* instance() const { return m_instance; }
    Session* session() const { return m_session; }
    FlowListener* listener() const { return m_listener; }
    // Refused for none: the old listener stays.
    bool setListener(FlowListener* listener);
    uintptr_t userContext() const { return m_userContext; }
    void setUserContext(uintptr_t context) { m_userContext = context; }
    uint64_t kind() const { return m_kind; }
    void setKind(uint64_t kind) { m_kind = kind; }
    // The session's far address as a platform address; false without a
    // session or when the buffer is too small (then left untouched).
    bool farAddress(sockaddr* out, socklen_t* inOutLength) const;

    // Throughput and delivery over the meter's windows.
    double byteRate() const;
    double deliveryRatio() const;
    void setMeterWindow(uint32_t milliseconds) { m_meter.setWindow(milliseconds); }
    void recordSample(uint64_t bytes, uint64_t good, uint64_t bad, uint32_t now);
    uint64_t totalBytes() const { return m_totalBytes; }
    const RateMeter& meter() const { return m_meter; }

protected:
    void setSession(Session* session);

private:
    RtmfpInstance* m_instance;
    Session* m_session = nullptr;
    FlowListener* m_listener;
    uintptr_t m_userContext;
    uint64_t m_kind = 0;
    RateMeter m_meter;
    uint64_t m_good = 0;
    uint64_t m_bad = 0;
    double m_storedRatio = 1.0;
    uint64_t m_totalBytes = 0;

    double deliveryRatioAt(uint32_t now) const;
};

} // namespace coreplayer::rtmfp
