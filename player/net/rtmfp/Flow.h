#pragma once

// What both ends of a flow share and the handle the glue holds: the
// instance (not held: the instance holds its flows, and a flow is not used
// past its instance), the session once bound (held), the listener and the
// user's context value, and a kind label of the group code.

#include <sys/socket.h>

#include <cstdint>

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

protected:
    void setSession(Session* session);

private:
    RtmfpInstance* m_instance;
    Session* m_session = nullptr;
    FlowListener* m_listener;
    uintptr_t m_userContext;
    uint64_t m_kind = 0;
};

} // namespace coreplayer::rtmfp
