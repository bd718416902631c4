#include "player/net/rtmfp/Flow.h"

#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"

namespace coreplayer::rtmfp {

Flow::Flow(RtmfpInstance* instance, uintptr_t userContext)
    : m_instance(instance), m_listener(instance->defaultListener()), m_userContext(userContext)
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

} // namespace coreplayer::rtmfp
